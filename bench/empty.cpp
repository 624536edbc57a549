// The start-up floor: a C++ program that does nothing, built like the tool.
int main()
{
    return 0;
}

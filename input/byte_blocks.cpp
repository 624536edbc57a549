/*
 * Feeds a stream to its caller through one static buffer, a block at a time. start_blocks() resets
 * that shared buffer, so only one stream can be read at once, and read_next_block() refills it
 * until the data ends.
 */
#include "input/byte_blocks.h"

#include <cstring>

#include "common/platform.h"

ByteBlocks& start_blocks(std::FILE* stream)
{
    static ByteBlocks in;
    in.stream = stream;
    in.start = in.length = 0;
    in.ended = in.failed = false;
    in.error = 0;
    in.bytes[0] = ' ';
    return in;
}

bool read_next_block(ByteBlocks& in)
{
    if (in.ended)
        return false;
    // Bytes not yet consumed move to the front, so a word split between blocks becomes whole: with
    // start 90 and length 100, ten bytes are kept and reading resumes at offset 10.
    std::size_t kept = in.length - in.start;
    std::memmove(in.bytes, in.bytes + in.start, kept);
    in.start = 0;
    in.length = kept;
    std::size_t got = std::fread(in.bytes + kept, 1, data_block_size - kept, in.stream);
    if (got == 0) {
        in.failed = std::ferror(in.stream) != 0;
        in.error = in.failed ? last_system_error() : 0;
    }
    if (const void* stop = std::memchr(in.bytes + kept, end_of_text, got)) {
        got = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - (in.bytes + kept));
        in.ended = true;
    }
    in.ended = in.ended || got == 0;
    in.length += got;
    in.bytes[in.length] = ' ';
    return got > 0;
}

std::size_t copy_without_carriage_returns(const unsigned char* from, std::size_t length, char* to)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (from[i] != carriage_return)
            to[kept++] = static_cast<char>(from[i]);
    return kept;
}

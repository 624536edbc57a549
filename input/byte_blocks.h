// A data file's bytes, read in blocks for both readings, and the text rules
// they share: the first Ctrl-Z ends the input, also inside a word or a
// line, and every CR byte is dropped wherever it stands (a CR alone
// separates nothing).  The blocks apply the Ctrl-Z; each reading drops the
// CRs as it splits its words.
//
// A block holds data_block_size bytes.  The bytes not yet taken move to
// the start before the next block is read after them, so a line of a log
// up to a block long is whole in the block; a blank always follows the
// bytes held, with room after it to read eight bytes from that blank.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr std::size_t data_block_size = 1 << 17;
constexpr unsigned char carriage_return = 0x0D;
constexpr unsigned char end_of_text = 0x1A;  // Ctrl-Z

struct ByteBlocks {
    std::FILE* stream;
    std::size_t start;   // the first byte not yet taken
    std::size_t length;  // the bytes held
    bool ended;          // no more bytes: end of file, Ctrl-Z or a read error
    bool failed;         // the stream reported an error
    int error;           // the system's error of that read
    unsigned char bytes[data_block_size + 8];
};

// The blocks, in static storage that both readings share (a run reads its
// data file once), started on `stream` with no bytes held.
ByteBlocks& start_blocks(std::FILE* stream);

// Moves the bytes not yet taken to the start and reads after them; false,
// with the bytes held as they are, when nothing more came.
bool read_next_block(ByteBlocks& in);

// Copies the `length` bytes at `from` without their CRs to `to`; the
// number copied.
std::size_t copy_without_carriage_returns(const unsigned char* from, std::size_t length, char* to);

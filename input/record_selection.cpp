/*
 * Tests a record against a selection in two independent parts, its words and its night, which the
 * readers combine. A star, observer or date bound that is not set rules out no record by itself.
 */
#include "input/record_selection.h"

#include "input/julian_date.h"

bool word_is(const char* word, std::size_t length, const char* name, std::size_t name_length)
{
    if (length != name_length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(word[i]);
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (a == b)
            continue;
        // Upper and lower case differ in the bit 0x20 alone.
        unsigned char folded = static_cast<unsigned char>(a | 0x20);
        // Setting the bit also makes pairs such as '[' (0x5B) and '{' (0x7B) equal, so the folded
        // byte must be a letter too.
        if (folded != (b | 0x20) || folded < 'a' || folded > 'z')
            return false;
    }
    return true;
}

// True when the selection asks for no `wanted` word, or `word` is it.
static bool word_matches(const char* wanted, std::size_t wanted_length, const char* word,
                         std::size_t length)
{
    // The null test stands before word_is(), which reads the word's bytes.
    return wanted == nullptr || (word != nullptr && word_is(word, length, wanted, wanted_length));
}

bool is_selected(const RecordSelection& selection, const char* name, std::size_t name_length,
                 const char* observer, std::size_t observer_length)
{
    return word_matches(selection.star, selection.star_length, name, name_length) &&
           word_matches(selection.observer, selection.observer_length, observer, observer_length);
}

// Even with both bounds 0, a stamp that read_stamp_date() refuses gives false, so the readers ask
// selects_dates() first.
bool is_in_dates(const RecordSelection& selection, const char* stamp)
{
    StampDate date;
    if (!read_stamp_date(stamp, date))
        return false;
    int night = night_date(date);
    return (selection.from_date == 0 || night >= selection.from_date) &&
           (selection.to_date == 0 || night <= selection.to_date);
}

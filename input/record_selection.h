// The records a reading keeps (--star, --observer, --from and --to), the
// same for both readings.
//
// A record is kept when its name (the first word) is `star` and its
// observer (the fourth word) is `observer`, each where it is not null, and
// when its night, dated YYYYMMDD by the evening it begins (night_date()),
// is not before `from_date` nor after `to_date`, each where it is not 0; a
// stamp that is not a real date is outside every such range.  ASCII
// letters are compared without regard to case, every other byte exactly.
#pragma once

#include <cstddef>

struct RecordSelection {
    const char* star;
    std::size_t star_length;
    const char* observer;
    std::size_t observer_length;
    int from_date;
    int to_date;
};

constexpr RecordSelection every_record{nullptr, 0, nullptr, 0, 0, 0};

// True when the selection picks by name or by observer.
constexpr bool selects_words(const RecordSelection& selection)
{
    return selection.star != nullptr || selection.observer != nullptr;
}

// True when the selection has a range of nights.
constexpr bool selects_dates(const RecordSelection& selection)
{
    return selection.from_date != 0 || selection.to_date != 0;
}

// True when the `length` bytes of `word` are `name`, by the rule above.
bool word_is(const char* word, std::size_t length, const char* name, std::size_t name_length);

// True when a record of that name and observer is the selection's, by its
// words alone.  A null word is one the record lacks or whose bytes are not
// all known: it is never a name given.
bool is_selected(const RecordSelection& selection, const char* name, std::size_t name_length,
                 const char* observer, std::size_t observer_length);

// True when the night of `stamp` lies in the selection's range of nights.
bool is_in_dates(const RecordSelection& selection, const char* stamp);

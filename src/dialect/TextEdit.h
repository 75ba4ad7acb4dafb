#pragma once

#include <QByteArray>

namespace dal {

// One change of a statement's text: the user's bytes [start, end) become text.
// An insertion (start == end) either closes a construct that ends at start or
// opens one that begins there. At one offset, closings come first (in the
// order they were made: inner before outer), then openings (latest first:
// an outer construct is only known after its first operand), then the
// replacement of the token that starts there.
struct TextEdit
{
    enum class Rank { Close = 0, Open = 1, Replace = 2 };

    int start = 0;
    int end = 0;
    QByteArray text;
    Rank rank = Rank::Replace;
    int sequence = 0; // order of making, set by the collector
    int identity = -1; // CommandText: index of the identity whose IDENTITY clause this edit drops

    static TextEdit make(int start, int end, const QByteArray& text, Rank rank, int sequence)
    {
        TextEdit change;
        change.start = start;
        change.end = end;
        change.text = text;
        change.rank = rank;
        change.sequence = sequence;
        return change;
    }

    bool operator<(const TextEdit& other) const
    {
        if (start != other.start)
            return start < other.start;
        if (rank != other.rank)
            return rank < other.rank;
        return rank == Rank::Open ? sequence > other.sequence : sequence < other.sequence;
    }
};

} // namespace dal

#pragma once

#include "db/database.h"

// How the coupon reads sum up what became of their statements.

// The outcome a piece of work made of several statements reports: the user's
// cancel before a lost server before a refusal before done.
constexpr DbOutcome graver_outcome(DbOutcome a, DbOutcome b) {
    auto weight = [](DbOutcome outcome) {
        switch (outcome) {
            case DbOutcome::done:
                return 0;
            case DbOutcome::refused:
                return 1;
            case DbOutcome::outcome_unknown:
                return 2;
            case DbOutcome::unreachable:
                return 3;
            case DbOutcome::cancelled:
                return 4;
        }
        return 0;
    };
    return weight(b) > weight(a) ? b : a;
}

// After a lost server (each further statement would wait for a connection
// that does not come) or the user's cancel, the rest of the work is not sent.
constexpr bool ends_the_work(DbOutcome outcome) {
    return outcome == DbOutcome::unreachable || outcome == DbOutcome::cancelled;
}

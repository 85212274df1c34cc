#pragma once

#include <string>
#include <string_view>

struct Session;

// The shop's staff accounts (qtx_shop_sub_member). A work id is unique over
// all shops: an add refuses one that any shop uses, but a delete or a reset
// only ever touches a member of the signed-in shop.

// A reset sets this password; the statement carries its digest.
inline constexpr std::string_view kDefaultStaffPassword = "kqz947";
inline constexpr std::string_view kDefaultStaffPasswordDigest = "589657a09369346aa957cb5edb8b18ae";

// What became of a change to the staff. unreachable: the server could not be
// reached and nothing was changed; unknown: the connection went while the
// change was on its way, so it may or may not have been applied (it is never
// sent twice); refused: the server answered with an error, nothing changed.
// missing_*: a box was empty and nothing was sent; *_too_long: the server
// refused a value longer than its column.
enum class StaffOutcome {
    done,
    duplicate,
    no_such_member,
    refused,
    unreachable,
    unknown,
    missing_workid,
    missing_name,
    missing_password,
    workid_too_long,
    name_too_long,
};

// Refuses an empty work id, name or password (a cashier without a password
// could sign in with none) and a work id that any shop's member has exactly
// (duplicate); otherwise stores the member with the MD5 digest of the
// password.
StaffOutcome add_staff_member(const Session& session, std::string_view workid,
                              std::string_view name, std::string_view password);
// Removes the signed-in shop's member with the work id.
StaffOutcome delete_staff_member(const Session& session, std::string_view workid);
// Sets the password of the signed-in shop's member with the work id to the
// default password.
StaffOutcome reset_staff_password(const Session& session, std::string_view workid);

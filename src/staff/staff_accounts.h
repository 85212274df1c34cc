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

inline constexpr std::string_view kDuplicateWorkidMessage = "当前商户已存在此员工编号，请换一个";
inline constexpr std::string_view kStaffDeletedMessage = "当前员工删除成功！";

std::string staff_added_message(std::string_view workid, std::string_view name,
                                std::string_view password);
std::string delete_staff_question(std::string_view workid);
std::string password_reset_message(std::string_view workid);
std::string no_such_staff_message(std::string_view workid);
inline constexpr std::string_view kStaffServerUnreachableMessage =
    "无法连接服务器，操作没有完成。请检查网络连接后再试。";
inline constexpr std::string_view kStaffOutcomeUnknownMessage =
    "与服务器的连接在操作时中断，无法确定操作是否已完成。请核对后再试。";

// unreachable: the server could not be reached and nothing was changed;
// unknown: the connection went while the change was on its way, so it may or
// may not have been applied (it is never sent twice).
enum class AddStaffOutcome { duplicate, added, failed, unreachable, unknown };
// Refuses a work id that any shop's member has exactly (an empty one too);
// otherwise stores the member with the MD5 digest of the password.
AddStaffOutcome add_staff_member(const Session& session, std::string_view workid,
                                 std::string_view name, std::string_view password);

enum class StaffChangeOutcome { done, no_such_member, failed, unreachable, unknown };
// Removes the signed-in shop's member with the work id.
StaffChangeOutcome delete_staff_member(const Session& session, std::string_view workid);
// Sets the password of the signed-in shop's member with the work id to the
// default password.
StaffChangeOutcome reset_staff_password(const Session& session, std::string_view workid);

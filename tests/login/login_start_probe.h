#pragma once

// Exit code of login_start_probe when LoginWindow's start-up returned (exit
// code 0 means the start-up ended the program).
inline constexpr int kStartReturned = 7;

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Remembers what a text converts to, for long lists that repeat the same few
// texts (channels, shops, cashier names) row after row: each is converted
// once. Bounded, so that a column of distinct texts costs no more memory.
class ConvertedTexts {
public:
    using Convert = std::string (*)(std::string_view);
    explicit ConvertedTexts(Convert convert) : convert_(convert) {}
    // A copy would point into the texts of the one it was copied from; a
    // move takes the texts along where they are.
    ConvertedTexts(const ConvertedTexts&) = delete;
    ConvertedTexts& operator=(const ConvertedTexts&) = delete;
    ConvertedTexts(ConvertedTexts&&) = default;
    ConvertedTexts& operator=(ConvertedTexts&&) = default;

    // The converted text, valid until the next call.
    std::string_view of(std::string_view text) {
        // The same text as the one before: the common case in a column.
        if (last_found_ && text == last_found_->first) {
            return last_found_->second;
        }
        if (auto found = texts_.find(text); found != texts_.end()) {
            last_found_ = &*found;
            return found->second;
        }
        if (texts_.size() >= kMaxTexts) {
            last_found_ = nullptr;
            uncached_ = convert_(text);
            return uncached_;
        }
        last_found_ = &*texts_.emplace(std::string(text), convert_(text)).first;
        return last_found_->second;
    }

private:
    static constexpr size_t kMaxTexts = 512;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    using Texts = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;
    Convert convert_;
    // Elements of an unordered_map stay where they are as others are added.
    Texts texts_;
    const Texts::value_type* last_found_ = nullptr;
    std::string uncached_;
};

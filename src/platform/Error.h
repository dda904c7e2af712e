#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace plindo {

// A failure that crosses an operation's boundary. `domain` names the error type (for example
// "WallpaperSwitcherError"), `code` its case, and `localizedDescription` the fixed English text a
// window shows. Errors compare by domain and code, not by text.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}

    // Builds the error of any enumeration that has `errorDomain(E)` and `errorDescription(E)`
    // overloads found by argument-dependent lookup.
    template <typename E>
    requires std::is_enum_v<E>
    static Error of(E value) {
        return Error(errorDomain(value), static_cast<int>(value), errorDescription(value));
    }

    // A failure reported by the platform (a refused display, a tool that cannot be launched).
    static Error platform(QString description) {
        return Error("PlatformError", 0, std::move(description));
    }

    const QString& domain() const { return domain_; }
    int code() const { return code_; }
    const QString& localizedDescription() const { return description_; }

    template <typename E>
    requires std::is_enum_v<E>
    bool is(E value) const {
        return domain_ == errorDomain(value) && code_ == static_cast<int>(value);
    }

    bool operator==(const Error& other) const {
        return domain_ == other.domain_ && code_ == other.code_;
    }

private:
    QString domain_;
    int code_ = 0;
    QString description_;
};

} // namespace plindo

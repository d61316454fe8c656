// What the parts of the description's reader share: the messages it gathers by
// line, and a table being read with its messages labelled.
#pragma once

#include "description/description.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh3::dat {

std::size_t line_of(const toml::node& node);

// What the description gets wrong, or may have meant otherwise, by line.
class Diagnostics {
  public:
    void error(std::size_t line, std::string text) {
        list.push_back({line, true, std::move(text)});
    }
    void error(const toml::node& at, std::string text) { error(line_of(at), std::move(text)); }
    void warning(const toml::node& at, std::string text) {
        list.push_back({line_of(at), false, std::move(text)});
    }
    bool failed() const {
        return std::any_of(list.begin(), list.end(), [](const Diagnostic& d) { return d.error; });
    }

    std::vector<Diagnostic> list;
};

void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                std::string_view in, std::string_view expected, Diagnostics& out);

std::optional<std::int64_t> integer(const toml::node& node, const std::string& what,
                                    std::int64_t low, std::int64_t high, Diagnostics& out);

// One [[player]], [[song]] or [[judge]] table being read: its messages start with
// the record's label ("song 3 (NEBULAE.MOD)"), which grows as the record is read.
class RecordReader {
  public:
    RecordReader(const toml::table& table, std::string label, Diagnostics& out)
        : table_(table), label_(std::move(label)), out_(out) {}

    const toml::table& table() const { return table_; }
    const std::string& label() const { return label_; }
    void relabel(std::string label) { label_ = std::move(label); }

    void error(const toml::node& at, const std::string& text) { out_.error(at, said(text)); }
    void warning(const toml::node& at, const std::string& text) { out_.warning(at, said(text)); }
    void error(const std::string& text) { out_.error(table_, said(text)); }
    std::string said(const std::string& text) const { return label_ + ": " + text; }

    void check_keys(std::initializer_list<std::string_view> known, std::string_view in,
                    std::string_view expected) {
        qh3::dat::check_keys(table_, known, in, expected, out_);
    }

    std::optional<std::string> text(std::string_view key, bool required = true);
    // The text's bytes, one a character; nothing, said of `what`, for a character
    // past U+00FF.
    std::optional<std::string> bytes(const toml::node& at, std::string_view utf8,
                                     std::string_view what = "the name");

    std::optional<std::int64_t> integer(const toml::node& node, const std::string& what,
                                        std::int64_t low, std::int64_t high) {
        return qh3::dat::integer(node, said(what), low, high, out_);
    }

  private:
    const toml::table& table_;
    std::string label_;
    Diagnostics& out_;
};

} // namespace qh3::dat

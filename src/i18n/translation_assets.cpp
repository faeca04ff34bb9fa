// The embedded translation resources as an asset source.
#include "i18n/translation_assets.hpp"

#include <algorithm>

namespace razavov {

std::optional<std::string> FileNames::file_names_next()
{
    if (rest_.empty()) {
        return std::nullopt;
    }
    // The path is copied into a string the caller owns.
    std::string name(rest_.front().path);
    rest_ = rest_.subspan(1);
    return name;
}

std::pair<std::size_t, std::optional<std::size_t>> FileNames::file_names_size_hint() const
{
    // Promises nothing about how many names remain.
    return {0, std::nullopt};
}

std::size_t FileNames::file_names_advance_by(std::size_t n)
{
    // Returns the steps that could not be taken: with 3 names left, advance_by(5) empties the list
    // and returns 2.
    const auto steps = std::min(n, rest_.size());
    rest_ = rest_.subspan(steps);
    return n - steps;
}

std::optional<std::string> FileNames::file_names_nth(std::size_t n)
{
    // Past the end, the skip stops at the end and the next call gives nothing.
    file_names_advance_by(n);
    return file_names_next();
}

std::vector<std::string_view> TranslationAssets::translation_file(std::string_view path) const
{
    std::string wanted(path);
    // Backslashes become slashes so that paths match the table's keys.
    std::replace(wanted.begin(), wanted.end(), '\\', '/');

    // Paths compare byte by byte, a prefix first: the order the table is sorted in.
    const auto files = embedded_files();
    const auto found = std::ranges::lower_bound(files, std::string_view(wanted), {}, &EmbeddedFile::path);
    // lower_bound finds the first path not before the wanted one, so only an exact match counts.
    if (found == files.end() || found->path != wanted) {
        return {};
    }
    return {found->content};
}

std::unique_ptr<fluent::FileNameSequence> TranslationAssets::translation_file_names() const
{
    return std::make_unique<FileNames>(embedded_files());
}

std::variant<std::unique_ptr<fluent::Watcher>, fluent::Error>
TranslationAssets::watch_translations(std::shared_ptr<fluent::ChangeCallback> on_change) const
{
    // This source's share of the callback is released at once.
    on_change.reset();
    return std::make_unique<fluent::Watcher>();
}

} // namespace razavov

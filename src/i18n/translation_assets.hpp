// The embedded translation resources as the asset source of the Fluent
// loader: lookup by path, the list of file names and a watcher that never
// reports a change.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "i18n/embedded_files.hpp"
#include "platform/fluent.hpp"

namespace razavov {

// A position in the list of embedded file names; owned by whoever asked for it.
class FileNames final : public fluent::FileNameSequence {
public:
    explicit FileNames(std::span<const EmbeddedFile> files) : rest_(files) {}

    std::optional<std::string> file_names_next() override;
    std::pair<std::size_t, std::optional<std::size_t>> file_names_size_hint() const override;
    std::size_t file_names_advance_by(std::size_t n) override;
    std::optional<std::string> file_names_nth(std::size_t n) override;

private:
    std::span<const EmbeddedFile> rest_;
};

// Stands for the embedded file table; it holds nothing of its own.
class TranslationAssets final : public fluent::AssetSource {
public:
    // One view of the content filed under `path`, with every "\" read as "/";
    // none when no path matches exactly.
    std::vector<std::string_view> translation_file(std::string_view path) const override;
    std::unique_ptr<fluent::FileNameSequence> translation_file_names() const override;
    // The resources never change: the callback is dropped at once and never called.
    std::variant<std::unique_ptr<fluent::Watcher>, fluent::Error>
    watch_translations(std::shared_ptr<fluent::ChangeCallback> on_change) const override;
};

} // namespace razavov

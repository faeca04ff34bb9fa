// The Fluent loader over an asset source held in memory: loading, selection
// and lookups through the current languages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fluent.hpp"

namespace razavov::fluent {
namespace {

// Hands out a fixed list of names in order, with next_ as the index of the one to give next.
class NameList final : public FileNameSequence {
public:
    explicit NameList(std::vector<std::string> names) : names_(std::move(names)) {}
    std::optional<std::string> file_names_next() override
    {
        return next_ < names_.size() ? std::optional(names_[next_++]) : std::nullopt;
    }
    // Claims nothing about the count: a lower bound of zero and no upper bound.
    std::pair<std::size_t, std::optional<std::size_t>> file_names_size_hint() const override { return {0, {}}; }
    // Moves ahead by at most the names left and returns how many of the n steps could not be
    // taken. For example, asking for 5 with 2 names left moves 2 and returns 3.
    std::size_t file_names_advance_by(std::size_t n) override
    {
        const auto steps = std::min(n, names_.size() - next_);
        next_ += steps;
        return n - steps;
    }
    // Skips n names and returns the one after, so nth(0) is next(); past the end it gives nullopt.
    std::optional<std::string> file_names_nth(std::size_t n) override
    {
        file_names_advance_by(n);
        return file_names_next();
    }

private:
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

// Files by path; a path may hold several files.
class MemoryAssets final : public AssetSource {
public:
    MemoryAssets(std::map<std::string, std::vector<std::string>> files) : files_(std::move(files)) {}
    // The views point into the stored strings, so they last only as long as this object. An
    // unknown path gives an empty list, the same as a path that holds no file.
    std::vector<std::string_view> translation_file(std::string_view path) const override
    {
        const auto found = files_.find(std::string(path));
        if (found == files_.end()) {
            return {};
        }
        return {found->second.begin(), found->second.end()};
    }
    // Gives every path in the map's byte order, whether or not any file is held under it.
    std::unique_ptr<FileNameSequence> translation_file_names() const override
    {
        std::vector<std::string> names;
        for (const auto& [path, contents] : files_) {
            names.push_back(path);
        }
        return std::make_unique<NameList>(std::move(names));
    }
    // The callback is ignored and the watcher is returned empty-handed, so no change is ever
    // reported from here.
    std::variant<std::unique_ptr<Watcher>, Error> watch_translations(std::shared_ptr<ChangeCallback>) const override
    {
        return std::make_unique<Watcher>();
    }

private:
    std::map<std::string, std::vector<std::string>> files_;
};

LanguageIdentifier id(const char* text) { return LanguageIdentifier::parse(text).value(); }

std::vector<std::string> strings(const std::vector<LanguageIdentifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& language : ids) {
        out.push_back(language.to_string());
    }
    return out;
}

// Czech lacks only-en and b.y and gives c attributes only, while Italian has a alone, so each
// lookup shows which language answered.
const MemoryAssets three_languages{{
    {"en/app.ftl", {"a = A-en\nb = B-en\n    .x = X-en\n    .y = Y-en\nc = C-en\nonly-en = E"}},
    {"cs/app.ftl", {"a = A-cs\nb = B-cs\n    .x = X-cs\nc =\n    .z = Z-cs"}},
    {"it/app.ftl", {"a = A-it"}},
}};

TEST(LanguageLoader, LoadsTheFallbackAsTheOnlyLanguage)
{
    LanguageLoader loader("app", id("en"));
    // Before any load there are no current languages, and every lookup gives nullopt.
    EXPECT_TRUE(loader.current_languages().empty());
    EXPECT_EQ(loader.message("a"), std::nullopt);

    ASSERT_EQ(loader.load_fallback_language(three_languages), std::nullopt);
    EXPECT_EQ(strings(loader.current_languages()), std::vector<std::string>{"en"});
    EXPECT_EQ(loader.message("a"), "A-en");
    EXPECT_EQ(loader.attribute("b", "y"), "Y-en");
}

TEST(LanguageLoader, ReportsAFallbackThatDoesNotLoad)
{
    struct Case {
        const char* name;
        MemoryAssets assets;
        std::string description;
    };
    // Each broken fallback must fail with a description naming the file, and the line where the
    // parser gives one, and must leave the loader with no languages. A path that holds no file
    // counts as a missing resource, and a key defined in two files of one language is refused.
    const Case cases[] = {
        {"no resource", MemoryAssets{{{"cs/app.ftl", {"a = b"}}}}, "no resource for language \"en\" (\"en/app.ftl\")"},
        {"no file under the path", MemoryAssets{{{"en/app.ftl", {}}}}, "no resource for language \"en\" (\"en/app.ftl\")"},
        {"syntax", MemoryAssets{{{"en/app.ftl", {"a = b\n# no"}}}}, "\"en/app.ftl\", line 2: comments are not supported"},
        {"two files, one key", MemoryAssets{{{"en/app.ftl", {"a = b", "c = d\na = e"}}}},
         "\"en/app.ftl\": message \"a\" is defined in two files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageLoader loader("app", id("en"));
        const auto error = loader.load_fallback_language(c.assets);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->description, c.description);
        EXPECT_TRUE(loader.current_languages().empty());
    }
}

TEST(LanguageLoader, ReadsAllFilesOfALanguage)
{
    // One language may span several files under one path, and their messages are merged for
    // lookups.
    const MemoryAssets split{{{"en/app.ftl", {"a = A", "b = B\n    .c = C"}}}};
    LanguageLoader loader("app", id("en"));
    ASSERT_EQ(loader.load_fallback_language(split), std::nullopt);
    EXPECT_EQ(loader.message("a"), "A");
    EXPECT_EQ(loader.attribute("b", "c"), "C");
}

TEST(LanguageLoader, AvailableLanguagesComeFromTheFileNamesOfItsDomain)
{
    // Only paths of the form <language>/app.ftl count, and C, pt_BR, a nested app.ftl, another
    // domain and a trailing slash are all left out. The fallback comes first, then the rest in the
    // map's byte order of path: cs, it, sr-Latn.
    const MemoryAssets assets{{
        {"it/app.ftl", {}},
        {"cs/app.ftl", {}},
        {"en/app.ftl", {}},
        {"fr/other.ftl", {}},
        {"de/sub/app.ftl", {}},
        {"app.ftl", {}},
        {"C/app.ftl", {}},
        {"pt_BR/app.ftl", {}},
        {"sr-Latn/app.ftl", {}},
        {"en/app.ftl/", {}},
    }};
    const LanguageLoader loader("app", id("en"));
    EXPECT_EQ(strings(loader.available_languages(assets)), (std::vector<std::string>{"en", "cs", "it", "sr-Latn"}));
}

TEST(LanguageLoader, LooksUpThroughTheChosenLanguagesInOrder)
{
    LanguageLoader loader("app", id("en"));
    ASSERT_EQ(loader.load_fallback_language(three_languages), std::nullopt);
    // cs-CZ matches cs by its language, and the fallback en follows. The returned list also
    // becomes the current languages.
    const auto chosen = loader.select_languages(three_languages, {id("cs-CZ")});
    ASSERT_TRUE(std::holds_alternative<std::vector<LanguageIdentifier>>(chosen));
    EXPECT_EQ(strings(std::get<0>(chosen)), (std::vector<std::string>{"cs", "en"}));
    EXPECT_EQ(strings(loader.current_languages()), (std::vector<std::string>{"cs", "en"}));

    struct Case {
        const char* key;
        const char* attribute; // none: the message's own text
        std::optional<std::string> expected;
    };
    // Each lookup tries cs, then en. The Czech c has attributes only and no text, so its text
    // comes from English while its attribute z comes from Czech. Attributes fall through one by
    // one, so b.y comes from English although Czech defines b.
    const Case cases[] = {
        {"a", nullptr, "A-cs"},
        {"only-en", nullptr, "E"},
        {"c", nullptr, "C-en"}, // the Czech message has attributes only
        {"b", "x", "X-cs"},
        {"b", "y", "Y-en"},
        {"c", "z", "Z-cs"},
        {"missing", nullptr, std::nullopt},
        {"a", "x", std::nullopt},
        {"missing", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "." + (c.attribute ? c.attribute : ""));
        EXPECT_EQ(c.attribute ? loader.attribute(c.key, c.attribute) : loader.message(c.key), c.expected);
    }
}

TEST(LanguageLoader, AFailedSelectionKeepsTheFormerLanguages)
{
    const MemoryAssets broken_czech{{
        {"en/app.ftl", {"a = A-en"}},
        {"it/app.ftl", {"a = A-it"}},
        {"cs/app.ftl", {"a = A-cs\nb = {b}"}},
    }};
    LanguageLoader loader("app", id("en"));
    ASSERT_EQ(loader.load_fallback_language(broken_czech), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<std::vector<LanguageIdentifier>>(loader.select_languages(broken_czech, {id("it")})));

    // Czech fails to parse, so the whole selection is refused, and the loader keeps Italian and
    // English from the earlier selection.
    const auto result = loader.select_languages(broken_czech, {id("it"), id("cs")});
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_EQ(std::get<Error>(result).description, "\"cs/app.ftl\", line 2: placeables are not supported");
    EXPECT_EQ(strings(loader.current_languages()), (std::vector<std::string>{"it", "en"}));
    EXPECT_EQ(loader.message("a"), "A-it");
}

TEST(LanguageLoader, ACopyChoosesItsLanguagesApart)
{
    LanguageLoader original("app", id("en"));
    ASSERT_EQ(original.load_fallback_language(three_languages), std::nullopt);
    // The copy gets its own language state: selecting Italian on it leaves the original on
    // English, and assigning it back carries Italian over.
    LanguageLoader copy = original;
    ASSERT_TRUE(std::holds_alternative<std::vector<LanguageIdentifier>>(copy.select_languages(three_languages, {id("it")})));
    EXPECT_EQ(copy.message("a"), "A-it");
    EXPECT_EQ(original.message("a"), "A-en");
    original = copy;
    EXPECT_EQ(original.message("a"), "A-it");
}

} // namespace
} // namespace razavov::fluent

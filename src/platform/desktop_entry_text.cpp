#include "platform/desktop_entry_text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace razavov {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

} // namespace

namespace detail {

bool valid_utf8_bytewise(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Most of a desktop file is ASCII: skip it a word at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char lead = *p;
        if (lead < 0x80U) {
            ++p;
            continue;
        }
        const auto left = end - p;
        if (lead < 0xC2U) {
            return false; // a stray continuation byte or an overlong two-byte form
        }
        if (lead < 0xE0U) {
            if (left < 2 || !continuation(p[1])) {
                return false;
            }
            p += 2;
            continue;
        }
        if (lead < 0xF0U) {
            if (left < 3 || !continuation(p[1]) || !continuation(p[2])) {
                return false;
            }
            if ((lead == 0xE0U && p[1] < 0xA0U) || (lead == 0xEDU && p[1] >= 0xA0U)) {
                return false; // overlong, or a surrogate
            }
            p += 3;
            continue;
        }
        if (lead < 0xF5U) {
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
                return false;
            }
            if ((lead == 0xF0U && p[1] < 0x90U) || (lead == 0xF4U && p[1] >= 0x90U)) {
                return false; // overlong, or above U+10FFFF
            }
            p += 4;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace detail

namespace {

#if defined(__x86_64__)

// Thirty-two bytes at a time, after the known vector method of Keiser and
// Lemire: three table lookups on the high and low nibbles of each byte and
// of the byte before it classify every two-byte pair, and the bytes that
// must continue a three- or four-byte sequence are checked apart. Branches
// on translated text mispredict on every other letter; this has none per
// byte.
namespace vector_check {

constexpr std::uint8_t too_short = 1U << 0U;   // a lead not followed by a continuation
constexpr std::uint8_t too_long = 1U << 1U;    // a continuation after ASCII
constexpr std::uint8_t overlong_3 = 1U << 2U;
constexpr std::uint8_t too_large = 1U << 3U;
constexpr std::uint8_t surrogate = 1U << 4U;
constexpr std::uint8_t overlong_2 = 1U << 5U;
constexpr std::uint8_t too_large_1000 = 1U << 6U;
constexpr std::uint8_t overlong_4 = 1U << 6U;
constexpr std::uint8_t two_continuations = 1U << 7U;
constexpr std::uint8_t carry = too_short | too_long | two_continuations;

using Table = std::array<std::uint8_t, 32>;

// The same sixteen entries in both 128-bit lanes, as the byte shuffle
// looks up each lane on its own.
constexpr Table both_lanes(const std::array<std::uint8_t, 16>& entries)
{
    Table table{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        table[i] = entries[i];
        table[i + 16] = entries[i];
    }
    return table;
}

constexpr std::uint8_t large = carry | too_large | too_large_1000;

// By the high nibble of the first byte of a pair.
alignas(32) constexpr Table first_high = both_lanes({
    too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long, // ASCII
    two_continuations, two_continuations, two_continuations, two_continuations,     // continuation
    too_short | overlong_2,                                                         // 1100
    too_short,                                                                      // 1101
    too_short | overlong_3 | surrogate,                                             // 1110
    too_short | too_large | too_large_1000 | overlong_4,                            // 1111
});
// By the low nibble of the first byte of a pair.
alignas(32) constexpr Table first_low = both_lanes({
    carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry, carry | too_large, large, large,
    large, large, large, large, large, large, large | surrogate, large, large,
});
// By the high nibble of the second byte of a pair.
alignas(32) constexpr Table second_high = both_lanes({
    too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short, // ASCII
    too_long | overlong_2 | two_continuations | overlong_3 | too_large_1000 | overlong_4,    // 1000
    too_long | overlong_2 | two_continuations | overlong_3 | too_large,                     // 1001
    too_long | overlong_2 | two_continuations | surrogate | too_large,                      // 1010
    too_long | overlong_2 | two_continuations | surrogate | too_large,                      // 1011
    too_short, too_short, too_short, too_short,                                             // lead
});
// A lead byte in the last three places of a block needs the next block.
alignas(32) constexpr Table incomplete_above = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF,
};

__attribute__((target("avx2"))) inline __m256i load(const Table& table)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(table.data()));
}

__attribute__((target("avx2"))) inline __m256i high_nibbles(__m256i bytes)
{
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The errors of one block, given the block before it.
__attribute__((target("avx2"))) inline __m256i block_errors(__m256i input, __m256i previous)
{
    const __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
    const __m256i before_1 = _mm256_alignr_epi8(input, joined, 15);
    const __m256i before_2 = _mm256_alignr_epi8(input, joined, 14);
    const __m256i before_3 = _mm256_alignr_epi8(input, joined, 13);

    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(load(first_high), high_nibbles(before_1)),
                                          _mm256_shuffle_epi8(load(first_low),
                                                              _mm256_and_si256(before_1, _mm256_set1_epi8(0x0F)))),
                         _mm256_shuffle_epi8(load(second_high), high_nibbles(input)));

    // Only bytes two after a three- or four-byte lead, or three after a
    // four-byte lead, get the high bit here; they must be continuations.
    const __m256i third = _mm256_subs_epu8(before_2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(before_3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must_continue =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(must_continue, special);
}

__attribute__((target("avx2"))) bool valid(const std::uint8_t* data, std::size_t size)
{
    __m256i previous = _mm256_setzero_si256();
    __m256i previous_incomplete = _mm256_setzero_si256();
    __m256i errors = _mm256_setzero_si256();
    alignas(32) std::uint8_t tail[32];
    for (std::size_t at = 0; at < size; at += 32) {
        const std::uint8_t* block = data + at;
        if (size - at < 32) {
            // Padded with ASCII, which ends any sequence cut short.
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, block, size - at);
            block = tail;
        }
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        if (_mm256_movemask_epi8(input) == 0) {
            errors = _mm256_or_si256(errors, previous_incomplete);
            previous_incomplete = _mm256_setzero_si256();
        } else {
            errors = _mm256_or_si256(errors, block_errors(input, previous));
            previous_incomplete = _mm256_subs_epu8(input, load(incomplete_above));
        }
        previous = input;
    }
    errors = _mm256_or_si256(errors, previous_incomplete);
    return _mm256_testz_si256(errors, errors) != 0;
}

} // namespace vector_check

bool has_avx2()
{
    // Initialised here too, in case the first call comes from a static
    // constructor that runs before the compiler's own.
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

#endif

} // namespace

bool valid_utf8(std::string_view text)
{
#if defined(__x86_64__)
    if (has_avx2()) {
        return vector_check::valid(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
#endif
    return detail::valid_utf8_bytewise(text);
}

std::vector<std::string_view> split_at(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(at + 1);
    }
}

bool read_whole_file(const std::filesystem::path& file, std::string& text, std::size_t limit)
{
    // Not cleared first: growing a reused buffer only fills what it did not
    // hold before, and shrinking it costs nothing.
    std::size_t used = 0;
    // Non-blocking, so that a pipe put in the place of a file cannot hang us
    // before fstat tells us what it is.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    bool ok = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uintmax_t>(status.st_size) <= limit;
    if (ok) {
        // One read is enough for a file that keeps its size; a size of zero
        // (as some virtual files report) means reading until the end, but
        // never further than one byte past the limit.
        const auto expected = static_cast<std::size_t>(status.st_size);
        const std::size_t wanted = expected > 0 ? expected : limit + 1;
        if (text.size() < std::max<std::size_t>(expected, 1)) {
            text.resize(expected > 0 ? expected : std::min<std::size_t>(4096, wanted));
        }
        while (used < wanted) {
            if (used == text.size()) {
                text.resize(std::min(text.size() * 2, wanted));
            }
            const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ok = false;
                break;
            }
            if (got == 0) {
                break;
            }
            used += static_cast<std::size_t>(got);
        }
        ok = ok && used <= limit;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    text.resize(ok ? used : 0);
    return ok;
}

} // namespace razavov

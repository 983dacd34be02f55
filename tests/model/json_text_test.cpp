// Text from outside is parsed by simdjson into the project's JSON. It must accept exactly what the JSON library
// accepts and give the same values, down to the kind of each number (signed, unsigned or double), so that everything
// written back out is unchanged.

#include "model_fixture.h"

#include "model/json.h"
#include "model/json_element.h"
#include "model/json_read.h"
#include "util/helper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace pos;

namespace {

// The value's text with every number marked by its kind: equal shapes mean equal trees, number kinds included.
std::string shape(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        std::string out = "{";
        for (const auto &[key, item] : value.items())
            out += Json(key).dump() + ":" + shape(item) + ",";
        return out + "}";
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json &item : value)
            out += shape(item) + ",";
        return out + "]";
    }
    case Json::value_t::number_integer:
        return "i" + value.dump();
    case Json::value_t::number_unsigned:
        return "u" + value.dump();
    case Json::value_t::number_float:
        return "f" + value.dump();
    default:
        return value.dump();
    }
}

// The library's reading of the text, or "refused".
std::string libraryShape(const std::string &text)
{
    try {
        return shape(Json::parse(text));
    } catch (const nlohmann::json::exception &) {
        return "refused";
    }
}

std::string ourShape(const std::string &text)
{
    Json parsed;
    try {
        parsed = parseJson(text);
    } catch (const Json::parse_error &) {
        EXPECT_TRUE(parseJsonOrDiscarded(text).is_discarded()) << text;
        return "refused";
    }
    EXPECT_EQ(shape(parseJsonOrDiscarded(text)), shape(parsed)) << text;
    return shape(parsed);
}

std::string fileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(JsonText, ReadsWhatTheLibraryReadsAsTheLibraryReadsIt)
{
    const std::string texts[] = {
        "0",
        "-0",
        "7",
        "-7",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "9223372036854775808",
        "1.5",
        "-1.5e-3",
        "1E+2",
        "1e2",
        "0.1",
        "1e-400",
        "-1e-400",
        "2.2250738585072011e-308",
        "4.9e-324",
        "1.7976931348623157e308",
        "123456789012345678901234567890",
        "0.30000000000000004",
        "true",
        "false",
        "null",
        "\"\"",
        R"("\u00e9\u20ac\ud83d\ude00")",
        R"("a\u0000b")",
        R"("\"\\\/\b\f\n\r\t")",
        "\"é€😀\xF4\x8F\xBF\xBF\"",
        " \t\r\n[ 1 , 2 ]\n",
        "\xEF\xBB\xBF{\"a\":1}",
        "{}",
        "[]",
        R"({"b":1,"a":[{},[],{"c":null}],"b":2})",
        R"([1,-1,1.0,-1.0,1e0,"1"])",
        R"({"code":"X-0","n":[-0,-0.0,0,-0e1,-0.5]})",
        R"({"code":"X-0","big":[-9223372036854775809,123456789012345678901234567890,18446744073709551615]})",
        R"({"date":"2026-01-05","n":[-1,-10,-0.25]})",
        R"({"_id":"sale-0","serial":["SN-0","-0"],"n":[0,-1,0.0]})",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_NE(libraryShape(text), "refused");
        EXPECT_EQ(ourShape(text), libraryShape(text));
    }
}

TEST(JsonText, RefusesWhatTheLibraryRefusesWithAParseError)
{
    const std::string texts[] = {
        "",
        " ",
        "{",
        "[",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{'a':1}",
        "{a:1}",
        "{\"a\":1 \"b\":2}",
        "01",
        "-",
        "-a",
        "1.",
        ".5",
        "1e",
        "1e+",
        "+1",
        "0x10",
        "tru",
        "nul",
        "falsey",
        "NaN",
        "Infinity",
        "-Infinity",
        "\"abc",
        "\"a\x01\"",
        "\"a\nb\"",
        R"("\x")",
        R"("\u12")",
        R"("\u12g4")",
        R"("\ud800")",
        R"("\ud800\u0041")",
        R"("\udc00")",
        "\"\xC0\xAF\"",
        "\"\xC1\xBF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\"",
        "\"\xE2\x82\"",
        "\"\x80\"",
        "\"\xE0\x80\xAF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\xEF\xBB",
        "\xEF\xBB\xBE{}",
        "[1] [2]",
        "{} x",
        "[1]]",
        std::string("[1,\0", 4),
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(libraryShape(text), "refused");
        EXPECT_EQ(ourShape(text), "refused");
    }
}

// A value followed by anything but white space is no JSON text, a NUL byte included: the library (and simdjson, for
// a number alone) would stop at the NUL and read what came before it. Refused read as a tree or in place, whether
// the text is copied or parsed where it lies; white space after the value is part of the text.
TEST(JsonText, RefusesAnythingButWhiteSpaceAfterItsValue)
{
    using namespace std::string_literals;
    const std::string texts[] = {
        "123\0"s,
        "-1\0"s,
        "1e5\0"s,
        "123\0garbage"s,
        "0\0"s,
        "-0\0"s,
        "18446744073709551616\0"s,
        "true\0"s,
        "null\0"s,
        "\"a\"\0"s,
        "[1]\0"s,
        "{}\0 "s,
        "{\"a\":1}\0"s,
        "1 \0"s,
        "\0"s,
        "\xEF\xBB\xBF"
        "7\0"s,
        "[1\0]"s,
        "{\"a\":1\0}"s,
        "[1] x"s,
        "7 7"s,
        "\"a\" \"b\""s,
        "1,"s,
        "1]"s,
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_THROW(parseJson(text), Json::parse_error);
        EXPECT_TRUE(parseJsonOrDiscarded(text).is_discarded());
        EXPECT_THROW(ParsedJsonText{text}, Json::parse_error);
        const auto room = std::make_unique<char[]>(text.size() + kJsonTextRoom);
        std::memcpy(room.get(), text.data(), text.size());
        EXPECT_THROW((ParsedJsonText{std::string_view(room.get(), text.size()), text.size() + kJsonTextRoom}),
                     Json::parse_error);
    }
    for (const std::string &text : {"123 \t\r\n"s, "\n-1\n"s, "1e5 "s, "[1]\r\n"s}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(ourShape(text), libraryShape(text));
        EXPECT_NE(libraryShape(text), "refused");
    }
}

// The library throws its out-of-range error for a number no double holds; callers expect a parse error for a reply
// that cannot be read.
TEST(JsonText, ANumberTooLargeForADoubleIsAParseError)
{
    for (const std::string text : {"1e400", "[-1e400]", R"({"expireOn":12e999})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseJson(text), Json::parse_error);
        EXPECT_TRUE(parseJsonOrDiscarded(text).is_discarded());
    }
}

// Every record fixture, and thousands of copies with a byte changed, inserted or dropped: whatever the library
// makes of each, the project's parsing makes the same.
TEST(JsonText, AgreesWithTheLibraryOnMutatedRecords)
{
    std::vector<std::string> fixtures;
    for (const auto &entry : std::filesystem::directory_iterator(test::modelDataPath("")))
        if (entry.path().extension() == ".json")
            fixtures.push_back(fileText(entry.path()));
    ASSERT_GE(fixtures.size(), 20u);

    std::mt19937 random(20261215);
    int refused = 0;
    int mutations = 0;
    for (const std::string &fixture : fixtures) {
        ASSERT_EQ(ourShape(fixture), libraryShape(fixture));
        for (int round = 0; round < 80; ++round) {
            const std::string text = test::mutatedText(fixture, random);
            const std::string expected = libraryShape(text);
            ASSERT_EQ(ourShape(text), expected) << text;
            refused += expected == "refused";
            ++mutations;
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(refused, mutations / 10);
    EXPECT_LT(refused, mutations);
}

// A number held as text is read from its bytes, as the text conversion reads it: the same texts taken, the same
// value for each, down to the sign of zero.
TEST(JsonText, NumbersHeldAsTextReadAsTheTextConversionReadsThem)
{
    const std::string texts[] = {"0",
                                 "-0",
                                 "+0",
                                 "5",
                                 "-5",
                                 "+5",
                                 "5.",
                                 ".5",
                                 "-.5",
                                 "5.25",
                                 " 5 ",
                                 "\t\n5\r\v\f",
                                 "1e3",
                                 "1E+3",
                                 "1e-3",
                                 "-1.5e-3",
                                 "0.1",
                                 "0.30000000000000004",
                                 "123456789012345678901234567890",
                                 "1.7976931348623157e308",
                                 "2.2250738585072014e-308",
                                 "4.9e-324",
                                 "1e-400",
                                 "-1e-400",
                                 "1e400",
                                 "-1e400",
                                 "00012",
                                 "0x10",
                                 "",
                                 " ",
                                 ".",
                                 "+",
                                 "-",
                                 "e5",
                                 "5e",
                                 "5e+",
                                 "1,5",
                                 "1 5",
                                 "5a",
                                 "NaN",
                                 "inf",
                                 "Infinity",
                                 "\u00A05",
                                 "5\xC2\xA0",
                                 "\xEF\xBC\x95",
                                 "12abc",
                                 "--5",
                                 "+-5",
                                 "1.2.3",
                                 "0.000000000000000000000000000001",
                                 "999999999999999999999",
                                 "-9223372036854775808",
                                 "18446744073709551615"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const std::optional<double> expected = tryParseDouble(QString::fromUtf8(text.data(), qsizetype(text.size())));
        const std::optional<double> ours = read::realFromText(text);
        ASSERT_EQ(ours.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*ours), std::bit_cast<std::uint64_t>(*expected));
        }
    }
}

// A text in JSON reaches the script, and the terminal it is printed on, as the
// same characters: nothing in it ends the string, starts a terminal's command
// or turns the direction of what is printed after it.
#include <gtest/gtest.h>

#include "base/json_string.h"

namespace vantelo {
namespace {

TEST(JsonString, EscapesWhatWouldEndOrBendTheString) {
    struct Row {
        const char* name;
        const char* text;
        const char* json;
        const char* script;
    };
    const Row rows[] = {
        {"plain and Chinese", "电影 ok", "\"电影 ok\"", "\"电影 ok\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\u0022b\\u005cc\""},
        {"escape and delete", "\x1b[2J\x7f", "\"\\u001b[2J\\u007f\"", "\"\\u001b[2J\\u007f\""},
        {"C1 control sequence introducer",
         "a\xC2\x9B"
         "2J",
         "\"a\\u009b2J\"", "\"a\\u009b2J\""},
        {"right-to-left override",
         "a\xE2\x80\xAE"
         "gpj.exe",
         "\"a\\u202egpj.exe\"", "\"a\\u202egpj.exe\""},
        {"first-strong isolate", "\xE2\x81\xA8x", "\"\\u2068x\"", "\"\\u2068x\""},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "\"a\\u2028b\"", "\"a\\u2028b\""},
        {"punctuation of the same block passes",
         "a\xE2\x80\xA2\xE2\x80\x94"
         "b",
         "\"a•—b\"", "\"a•—b\""},
        {"Latin-1 letters pass", "caf\xC3\xA9 \xC2\xA0", "\"café \xC2\xA0\"", "\"café \xC2\xA0\""},
        {"markup", "</script>&", "\"</script>&\"", "\"\\u003c/script\\u003e\\u0026\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JsonString(row.text), row.json) << row.name;
        EXPECT_EQ(ScriptString(row.text), row.script) << row.name;
    }
}

}  // namespace
}  // namespace vantelo

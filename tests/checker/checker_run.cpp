/*
 * Builds the content sets the checker tests run on, runs the built checker as a child process and
 * reads its JSON report. ContentSetFiles stacks folders into one path-to-bytes map: each Overlay
 * call replaces files of the same path, drops the paths its REMOVE file lists, then puts the base
 * address into the address files. RunChecker spawns the checker with an edited copy of the
 * environment and captures its output. JsonFindings parses a report in a fresh JavaScriptCore
 * context and flattens it into one finding per entry.
 */
#include "tests/checker/checker_run.h"

#include <glib.h>
#include <jsc/jsc.h>

#include <filesystem>
#include <sstream>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

// A missing folder changes nothing. Keys get a leading slash and forward slashes, so
// folder/eyy/1.txt becomes "/eyy/1.txt" and matches the keys of earlier layers, which it then
// overwrites.
void Overlay(const fs::path& folder, const std::string& base, std::map<std::string, std::string>& files) {
    if (!fs::is_directory(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = "/" + fs::relative(entry.path(), folder).generic_string();
        // The REMOVE list is an instruction, not content, so it is never added as a file.
        if (path == "/REMOVE") continue;
        files[path] = ReadWholeFile(entry.path());
    }
    // REMOVE is read after the copy, one path per line, so a path it names is dropped even if this
    // same folder just supplied it.
    std::istringstream removed(ReadWholeFile(folder / "REMOVE"));
    for (std::string path; std::getline(removed, path);) files.erase(path);
    // This runs over every file gathered so far, not only this folder's. 6 is the length of
    // "@BASE@", and each search starts again from the beginning.
    for (auto& [path, bytes] : files) {
        if (path.find("wangzhi.txt") == std::string::npos) continue;
        for (std::size_t at; (at = bytes.find("@BASE@")) != std::string::npos;) bytes.replace(at, 6, base);
    }
}

}  // namespace

std::map<std::string, std::string> ContentSetFiles(const std::string& set, const std::string& base) {
    std::map<std::string, std::string> files;
    const fs::path source(VANTELO_SOURCE_DIR);
    Overlay(source / "scripts" / "sample-content", base, files);
    const fs::path sets = source / "tests" / "checker" / "content-sets";
    // The order matters: sample content, then the clean set, then the named set, so the named set
    // wins on any path they share.
    Overlay(sets / "clean", base, files);
    Overlay(sets / set, base, files);
    return files;
}

std::map<std::string, std::string> SampleContentFiles(const std::string& base) {
    std::map<std::string, std::string> files;
    Overlay(fs::path(VANTELO_SOURCE_DIR) / "scripts" / "sample-content", base, files);
    return files;
}

namespace {

// A missing or non-string property gives an empty string rather than a converted value.
std::string Member(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    std::string result = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return result;
}

// The items of an array member, each a new reference.
std::vector<JSCValue*> Items(JSCValue* object, const char* name) {
    std::vector<JSCValue*> items;
    JSCValue* array = jsc_value_object_get_property(object, name);
    // A value that is not an array gives no items; the caller unrefs each item it receives.
    if (jsc_value_is_array(array)) {
        JSCValue* length = jsc_value_object_get_property(array, "length");
        const gint32 count = jsc_value_to_int32(length);
        g_object_unref(length);
        for (gint32 i = 0; i < count; ++i) items.push_back(jsc_value_object_get_property_at_index(array, i));
    }
    g_object_unref(array);
    return items;
}

}  // namespace

std::vector<ReportedFinding> JsonFindings(const std::string& json) {
    std::vector<ReportedFinding> found;
    JSCContext* context = jsc_context_new();
    JSCValue* report = jsc_value_new_from_json(context, json.c_str());
    // A parse failure, a top level that is not an object, or a pending exception all give no
    // findings.
    if (report && jsc_value_is_object(report) && !jsc_context_get_exception(context)) {
        for (JSCValue* file : Items(report, "files")) {
            const std::string path = Member(file, "file");
            for (JSCValue* finding : Items(file, "findings")) {
                found.push_back(
                    {path, Member(finding, "severity"), Member(finding, "kind"), Member(finding, "message")});
                g_object_unref(finding);
            }
            g_object_unref(file);
        }
    }
    if (report) g_object_unref(report);
    g_object_unref(context);
    return found;
}

CheckRun RunChecker(const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment) {
    // These are borrowed pointers into args, which stays alive for the whole synchronous spawn.
    std::vector<char*> argv{const_cast<char*>(VANTELO_CHECK)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char** env = g_get_environ();
    // Entries apply in order, so a later entry for the same name overrides an earlier one.
    for (const auto& [name, value] : environment)
        env = value ? g_environ_setenv(env, name.c_str(), value->c_str(), TRUE) : g_environ_unsetenv(env, name.c_str());
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait = 0;
    CheckRun run;
    // A failed spawn leaves status -1 and both outputs empty. A child ended by a signal also keeps
    // status -1.
    if (g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &wait, nullptr)) {
        run.output = out ? out : "";
        run.errors = err ? err : "";
        if (WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
    }
    g_free(out);
    g_free(err);
    g_strfreev(env);
    return run;
}

}  // namespace vantelo::test

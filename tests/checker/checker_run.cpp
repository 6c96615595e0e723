#include "tests/checker/checker_run.h"

#include <glib.h>

#include <filesystem>
#include <sstream>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

void Overlay(const fs::path& folder, const std::string& base, std::map<std::string, std::string>& files) {
    if (!fs::is_directory(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = "/" + fs::relative(entry.path(), folder).generic_string();
        if (path == "/REMOVE") continue;
        files[path] = ReadWholeFile(entry.path());
    }
    std::istringstream removed(ReadWholeFile(folder / "REMOVE"));
    for (std::string path; std::getline(removed, path);) files.erase(path);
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
    Overlay(sets / "clean", base, files);
    Overlay(sets / set, base, files);
    return files;
}

std::map<std::string, std::string> SampleContentFiles(const std::string& base) {
    std::map<std::string, std::string> files;
    Overlay(fs::path(VANTELO_SOURCE_DIR) / "scripts" / "sample-content", base, files);
    return files;
}

CheckRun RunChecker(const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment) {
    std::vector<char*> argv{const_cast<char*>(VANTELO_CHECK)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char** env = g_get_environ();
    for (const auto& [name, value] : environment)
        env = value ? g_environ_setenv(env, name.c_str(), value->c_str(), TRUE) : g_environ_unsetenv(env, name.c_str());
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait = 0;
    CheckRun run;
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

// vantelo-check: the staff's check of the content files before the users see
// them. Reads the eleven files the launcher reads from a content base address
// or a folder, judges each by the launcher's own rules, and can draw the
// launcher's window with their captions.
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/main_window_controls.h"
#include "checker/address_answers.h"
#include "checker/caption_window.h"
#include "checker/content_set.h"
#include "checker/ending.h"
#include "checker/file_findings.h"
#include "checker/late_captions.h"
#include "checker/own_display.h"
#include "checker/report.h"
#include "remote/bytes_to_text.h"
#include "remote/content_fetch.h"

namespace {

using namespace vantelo;

constexpr int kClean = 0;
constexpr int kErrors = 1;
constexpr int kUnreadable = 2;

constexpr const char* kUsage =
    "usage: vantelo-check [--json] [--no-probe] [--preview FILE.png] [--text-scale FACTOR] BASE\n"
    "       vantelo-check --help\n"
    "  BASE  a content base address (http://… or https://…) or a folder laid out as it will be published\n"
    "  --json              the findings as JSON, with each file's text as the launcher reads it;\n"
    "                      when BASE cannot be checked, {\"base\": …, \"error\": …}\n"
    "  --no-probe          judge the addresses in the address files without asking for them\n"
    "  --preview FILE.png  also draw the launcher's window with these captions\n"
    "  --text-scale F      as on a desktop whose text is scaled by F (1 to 4), 1.5 for large text\n"
    "exit status: 0 no error, 1 errors found, 2 BASE could not be read or the check could not be made,\n"
    "  128 + N stopped by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP), with nothing of the run left\n";

struct Options {
    bool help = false;
    bool json = false;
    bool probe = true;  // the addresses in the address files asked for
    std::string preview;
    std::optional<double> textScale;
    std::string base;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--no-probe") {
            options.probe = false;
        } else if (arg == "--preview" && i + 1 < argc) {
            options.preview = argv[++i];
        } else if (arg == "--text-scale" && i + 1 < argc) {
            char* end = nullptr;
            const double scale = g_ascii_strtod(argv[++i], &end);
            if (!end || *end || !(scale >= 1.0 && scale <= 4.0)) return std::nullopt;
            options.textScale = scale;
        } else if ((!arg.empty() && arg[0] == '-' && arg != "-") || !options.base.empty()) {
            return std::nullopt;
        } else {
            options.base = arg;
        }
    }
    if (options.base.empty()) return std::nullopt;
    return options;
}

// Relative paths are read before the shell moves to the program's folder.
std::string Absolute(const std::string& path) {
    if (path.empty() || g_path_is_absolute(path.c_str())) return path;
    gchar* current = g_get_current_dir();
    gchar* whole = g_build_filename(current, path.c_str(), nullptr);
    std::string result = whole;
    g_free(whole);
    g_free(current);
    return result;
}

// The captions laid out in the launcher's own window: those that are cut.
// False when no window could be shown.
bool CaptionFit(const ContentSet& set, const Options& options, Findings& findings, std::string* why) {
    const bool preview = !options.preview.empty();
    // A preview goes on the desktop there is, at its fonts; a check alone on a
    // display of its own, where it shows nothing to anyone.
    if (!preview || !DisplayGiven()) {
        std::string own;
        if (!StartOwnDisplay(&own) && !DisplayGiven()) {
            *why = "no display to lay the captions out on: " + own;
            return false;
        }
    }
    std::array<std::string, 5> captions;
    for (const ReadFile& read : set.files) {
        if (read.file->kind != ContentFileKind::Caption) continue;
        Text text = BytesToText(read.bytes);
        captions[read.file->button - 1] = std::string(text.c_str(), text.length());
    }
    const std::string home = preview && set.fromServer ? set.base : std::string();
    if (!ShowCaptionWindow(captions, home, options.textScale, why)) return false;
    for (const ReadFile& read : set.files) {
        // A caption whose bytes are wrong is not the one meant: its fit says nothing.
        const bool wrongBytes = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.file == read.file->path && f.severity == Severity::Error;
        });
        if (read.file->kind != ContentFileKind::Caption || !read.found || wrongBytes) continue;
        if (std::optional<CutLine> cut = FirstCutLine(read.file->button))
            findings.push_back({read.file->path, Severity::Error, "caption-cut",
                                std::string("does not fit ") + kLinkButtonNames[read.file->button - 1] + " (" +
                                    std::to_string(cut->width) + " × " + std::to_string(cut->height) +
                                    " pixels): line " + std::to_string(cut->line) + " of " +
                                    std::to_string(cut->lines) + ", \"" + cut->text + "\", is cut off"});
    }
    if (preview && !SaveWindowImage(options.preview)) {
        *why = "the preview could not be written to " + options.preview;
        return false;
    }
    CloseCaptionWindow();
    return true;
}

[[noreturn]] void End(int status) {
    IgnoreStopSignals();
    std::fflush(nullptr);
    EndOwnDisplay();
    // A fetch a silent server still holds is not waited for.
    if (!EndFetchThreads(std::chrono::seconds(1))) _exit(status);
    std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    EndOnSignals();
    std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kUnreadable;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return kClean;
    }
    options->preview = Absolute(options->preview);
    UseFolderOfTheRun();
    ContentSet set = ReadContentSet(options->base);
    // Why the check could not be made: on stderr, and as JSON where JSON was asked for.
    auto cannotCheck = [&](const std::string& why) {
        std::fprintf(stderr, "vantelo-check: %s\n", Printable(why).c_str());
        if (options->json) std::fputs(JsonError(set.base, why).c_str(), stdout);
        End(kUnreadable);
    };
    if (!set.unreadable.empty()) cannotCheck(set.unreadable);
    if (!set.fromServer) set.base = Absolute(set.base);

    Findings findings;
    for (const ReadFile& read : set.files) {
        Findings own = FileFindings(read, set.fromServer);
        findings.insert(findings.end(), own.begin(), own.end());
    }
    if (options->probe) {
        Findings answers = AddressAnswerFindings(set);
        findings.insert(findings.end(), answers.begin(), answers.end());
    }
    std::string why;
    if (!CaptionFit(set, *options, findings, &why)) cannotCheck(why);
    // After the fit: a caption that comes late is still the one meant, and its fit counts.
    Findings late = LateCaptionFindings(set);
    findings.insert(findings.end(), late.begin(), late.end());

    const std::string report = options->json ? JsonReport(set, findings) : TextReport(set.base, findings);
    std::fputs(report.c_str(), stdout);
    bool errors = false;
    for (const Finding& f : findings) errors = errors || f.severity == Severity::Error;
    End(errors ? kErrors : kClean);
}

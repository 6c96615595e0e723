#include "web/error_page.h"

#include <vector>

#include "base/json_string.h"
#include "base/utf8_cut.h"

namespace vantelo {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

std::string EngineSays(UiLanguage language, const GError* error) {
    const std::string message = error && error->message && *error->message ? error->message : "";
    std::string reason = Say(language, "无法载入此页。", "The page could not be loaded.");
    if (!message.empty()) reason += Say(language, "（", " (") + message + Say(language, "）", ")");
    return reason;
}

}  // namespace

std::string ReasonForLoadError(UiLanguage language, const GError* error) {
    if (!error) return EngineSays(language, error);
    const auto L = [language](const char* chinese, const char* english) {
        return std::string(Say(language, chinese, english));
    };
    const std::string nameUnknown =
        L("找不到这个网站的服务器：它的名字无法解析。请检查地址和网络。",
          "The site's server could not be found: its name does not resolve. Check the address and the network.");
    const std::string notHere = ReasonForRefusedAddress(language);
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CONNECTION_REFUSED:
                return L(
                    "服务器拒绝了连接：它可能没有运行，或者暂时不接受访问。",
                    "The server refused the connection: it may not be running, or not be taking visitors right now.");
            case G_IO_ERROR_HOST_NOT_FOUND: return nameUnknown;
            case G_IO_ERROR_NETWORK_UNREACHABLE:
            case G_IO_ERROR_HOST_UNREACHABLE:
                return L("没有网络连接，无法到达服务器。", "There is no network connection to the server.");
            case G_IO_ERROR_TIMED_OUT: return L("服务器长时间没有响应。", "The server took too long to answer.");
            case G_IO_ERROR_CONNECTION_CLOSED:
                return L("服务器在回复之前断开了连接。", "The server closed the connection before it answered.");
            default: break;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return nameUnknown;
    if (error->domain == G_TLS_ERROR)
        return L("无法与这个网站建立安全连接。", "A secure connection to the site could not be made.");
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return notHere;
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return L("文件不存在。", "The file does not exist.");
            default: break;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) return notHere;
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
        return ReasonForRefusedPort(language);
    return EngineSays(language, error);
}

bool RetryCanSucceed(const GError* error) {
    if (!error) return true;
    if (error->domain == WEBKIT_NETWORK_ERROR) return error->code != WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL;
    if (error->domain == WEBKIT_POLICY_ERROR)
        return error->code != WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI &&
               error->code != WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT;
    return true;
}

bool CausedByTheNetwork(const GError* error) {
    if (!error) return false;
    if (error->domain == G_RESOLVER_ERROR) return true;
    if (error->domain != G_IO_ERROR) return false;
    switch (error->code) {
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_HOST_NOT_FOUND:
        case G_IO_ERROR_TIMED_OUT: return true;
        default: return false;
    }
}

std::string ReasonForUnfetchedAddress(UiLanguage language, const GError* error) {
    const std::string why =
        error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_INVALID_DATA
            ? Say(language,
                  "网络答回的是一个网页，不是地址：可能要先在网页上登录这个网络（例如酒店或机场的无线网络），再重试。",
                  "The network answered with a web page, not the address: you may have to sign in to this network "
                  "first (a hotel's or an airport's Wi-Fi, say), then try again.")
            : ReasonForLoadError(language, error);
    return std::string(Say(language, "无法从内容服务器取得这个按钮要打开的地址。",
                           "The address for this button could not be had from the content server. ")) +
           why;
}

std::string ReasonForTooLargeAddressFile(UiLanguage language, std::size_t limit) {
    const std::size_t kib = std::size_t{1} << 10, mib = std::size_t{1} << 20;
    const std::string size = limit % mib == 0   ? std::to_string(limit / mib) + " MiB"
                             : limit % kib == 0 ? std::to_string(limit / kib) + " KiB"
                                                : std::to_string(limit) + Say(language, " 字节", " bytes");
    return std::string(Say(language, "这个按钮的地址文件超过 ", "The address file for this button is larger than ")) +
           size + Say(language, "，无法打开。", " and cannot be opened.");
}

std::string ReasonForRefusedAddress(UiLanguage language) {
    return Say(language, "这种地址无法在这里打开。", "This kind of address cannot be opened here.");
}

std::string ReasonForRefusedPort(UiLanguage language) {
    return Say(language, "这个地址的端口不允许网页使用：为了安全，浏览器不连接到它。",
               "The address's port is not allowed for web pages: for safety, the browser does not connect to it.");
}

std::string ReasonForCertificate(UiLanguage language, GTlsCertificateFlags flags) {
    struct Problem {
        GTlsCertificateFlags flag;
        const char* chinese;
        const char* english;
    };
    static constexpr Problem kProblems[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, "它的证书不是由可信的机构签发的",
         "its certificate was not issued by a trusted authority"},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "证书上的名字与这个网站不符", "the certificate is for a different site"},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "证书尚未生效", "the certificate is not valid yet"},
        {G_TLS_CERTIFICATE_EXPIRED, "证书已经过期", "the certificate has expired"},
        {G_TLS_CERTIFICATE_REVOKED, "证书已被吊销", "the certificate has been revoked"},
        {G_TLS_CERTIFICATE_INSECURE, "证书使用了不安全的算法", "the certificate uses an insecure algorithm"},
    };
    std::vector<std::string> found;
    for (const Problem& p : kProblems)
        if (flags & p.flag) found.emplace_back(Say(language, p.chinese, p.english));
    if (found.empty() || (flags & G_TLS_CERTIFICATE_GENERIC_ERROR))
        found.emplace_back(Say(language, "证书无效", "the certificate is not valid"));
    std::string reason =
        Say(language, "这个网站的安全连接不可信：", "The site's secure connection cannot be trusted: ");
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i) reason += Say(language, "；", "; ");
        reason += found[i];
    }
    reason += Say(language, "。为了你的安全，此页没有打开。", ". For your safety the page was not opened.");
    return reason;
}

std::string ReasonForCutOffSecureLoad(UiLanguage language) {
    return Say(language, "无法与这个网站建立安全连接：它的证书可能无效。为了你的安全，此页没有打开。",
               "A secure connection to the site could not be made: its certificate may not be valid. For your "
               "safety the page was not opened.");
}

std::string ReasonForEndedPage(UiLanguage language, WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
        return Say(language, "此页用了太多内存，一再被结束。",
                   "The page used too much memory and was ended again and again.");
    return Say(language, "显示此页的进程一再意外结束。",
               "The process showing the page ended unexpectedly, again and again.");
}

// The address as the page shows it: a written address may be a megabyte long,
// and laying out that much text would hold the page for seconds. The retry
// still goes to the whole address.
std::string ShownAddress(std::string_view address) {
    if (address.size() <= kMostShownAddressBytes) return std::string(address);
    return std::string(address.substr(0, WholeCharactersWithin(address, kMostShownAddressBytes))) +
           "\xE2\x80\xA6";  // …
}

std::string ErrorPageHtml(UiLanguage language, std::string_view address, std::string_view reason, bool retry) {
    const char* title = Say(language, "无法打开此页", "This page could not be opened");
    const char* retryText = Say(language, "重试", "Try again");
    const char* lang = Say(language, "zh-CN", "en");
    // The box reaches 14 pixels past the window's left edge and 1 past its top:
    // the text keeps its margins inside what shows.
    std::string html = "<!DOCTYPE html><html lang=";
    html += lang;
    html += "><head><meta charset=utf-8><title>";
    html += title;
    html += "</title><style>"
            "html{background:#f6f6f6;color:#222;font:15px/1.5 sans-serif}"
            "body{margin:0;padding:25px 24px 24px 38px}"
            "h1{font-size:20px;font-weight:bold;margin:0 0 12px}"
            "p{margin:0 0 10px;max-width:640px}"
            ".address{color:#555;word-break:break-all;font-size:13px}"
            "button{margin-top:10px;font:inherit;padding:5px 22px}"
            "</style></head><body><h1>";
    html += title;
    html += "</h1><p class=reason>";
    html += EscapeHtml(reason);
    html += "</p><p class=address>";
    html += EscapeHtml(ShownAddress(address));
    html += "</p>";
    if (retry) {
        html += "<button id=retry autofocus>";
        html += retryText;
        html += "</button><script>document.getElementById('retry').onclick=function(){location.href=";
        html += ScriptString(address);
        html += "}</script>";
    }
    html += "</body></html>";
    return html;
}

}  // namespace vantelo

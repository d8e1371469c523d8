#pragma once

#include "core/text/Text.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A part of an address as libcurl gives it; none when the address has no such part or
// libcurl will not give it. The program's one reading of a part.
std::optional<std::string> UrlPart(CURLU* handle, CURLUPart part, unsigned int flags = 0);

// A target's address as libcurl's URL API reads it: the one reading that posting, the
// one-post-per-server rule, IndexNow's checks and the browser window all go by, so that what
// is checked is what is posted. Blanks and control characters around it are dropped (they
// come from pasting or hand-editing the data file), the scheme may be in any case, and an
// address without one is http. Only http and https addresses are taken; one that libcurl
// refuses, or of another scheme, is not valid and says why.
class CAddress
{
public:
    struct CHandleFree
    {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    using Handle = std::unique_ptr<CURLU, CHandleFree>;

    CAddress() = default;
    CAddress(const CAddress& other);
    CAddress& operator=(const CAddress& other);
    CAddress(CAddress&& other) noexcept = default;
    CAddress& operator=(CAddress&& other) noexcept = default;
    ~CAddress();

    static CAddress Read(const std::string& url);

    bool IsValid() const { return m_handle != nullptr; }
    // Why the address cannot be posted; empty for a valid one.
    const CText& Refusal() const { return m_refusal; }
    // Not valid because its scheme is neither http nor https.
    bool IsOtherScheme() const { return m_bOtherScheme; }

    bool Tls() const { return m_bTls; }
    // As libcurl gives them: the host as written ("Host.Example", "[::1]"), the port without
    // leading zeros and empty where none was written, the path from its "/" as written.
    const std::string& Host() const { return m_strHost; }
    const std::string& Port() const { return m_strPort; }
    const std::string& Path() const { return m_strPath; }
    // User information, percent-escapes decoded; it goes as basic authentication.
    bool HasCredentials() const { return m_bCredentials; }
    const std::string& User() const { return m_strUser; }
    const std::string& Password() const { return m_strPassword; }
    // The whole address as libcurl gives it back, user information and fragment included:
    // what the browser window loads. Empty when not valid.
    const std::string& Url() const { return m_strUrl; }
    // What a text for the user shows of it: Url() with a password written as "***", or, for
    // an address that is not valid, the text read (blanks around it dropped) masked as
    // MaskPassword masks it. Never a secret, whatever was read.
    const std::string& Shown() const { return m_strShown; }

    // A copy of the address without its user information, for CURLOPT_CURLU; null when the
    // address is not valid or no copy could be had.
    Handle RequestHandle() const;

    // "scheme://host:port" with the host in lower case and the port always given: addresses
    // with the same key reach the same server. Empty when not valid.
    std::string ServerKey() const;
    // Both name the same host, ports aside: the program's one comparison of host names.
    bool SameHost(const CAddress& other) const;

private:
    static CAddress ReadText(const std::string& text);
    std::string ShownUrl() const;
    // The host as hosts are compared: ASCII letters in lower case, as DNS takes them.
    std::string HostKey() const;

    Handle m_handle;
    CText m_refusal;
    bool m_bOtherScheme = false;
    bool m_bTls = false;
    std::string m_strHost;
    std::string m_strPort;
    std::string m_strPath;
    bool m_bCredentials = false;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strUrl;
    std::string m_strShown;
};

// Schemes and header names are case-insensitive: "HTTP://" and "Http://" are as good as
// "http://". The prefix is given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The address with whatever could be a password written as "***", whether the address can
// be read or not: from the first ":" after "://" (or after the start, when there is no
// scheme) up to the last "@" of the whole address. The last "@" rather than the first, and
// over "/", "?" and "#": a password may hold any of them, and a reader that ends user
// information at one of them would show the rest of the password. So "http://u:p/w@host/x"
// and "http://u:p?#@host/x" both read "http://u:***@host/x", but an address with a port
// and an "@" further on is masked from its port ("http://host:80/a@b" reads
// "http://host:***@b"): a secret is never shown, at the price of hiding a little more. An
// address without such a ":" and "@" ("http://host:8080/x", "https://host/x?mail=a@b"), a
// user without a password, and an empty password stay as they are.
std::string MaskPassword(const std::string& url);

// What a text for the user shows of a text that may be an address: one of any scheme that
// may hold a password is shown as CAddress shows it, anything else as it is. Every place of
// a CText goes through it, so that no reason or note can show a password.
std::string ShownAddress(const std::string& text);

// Blanks and control characters around an address are not part of it (a browser drops
// them too); they come from pasting or hand-editing the data file.
std::string TrimBlanks(const std::string& text);
// The same without a copy, for a reader of many addresses.
std::string_view TrimmedAddress(std::string_view text);

// UrlOpener: hands a web or mail address to whatever opens it on this device.
//
// Open() is the one entry for game code. It refuses everything but http:, https: and mailto:
// addresses (and addresses with control characters), logging "OpenURL refused ..." with the
// reason, so no implementation ever sees a javascript:, file: or data: address. What passes
// goes to Launch() unchanged.
#pragma once

#include <string>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed on; refusals and failures are logged.
    bool Open(const std::string& url);
    // Why an address would be refused, empty when it may be opened.
    static std::string RefusalOf(const std::string& url);
    // An address quoted, cut short and with control characters escaped, for a log line.
    static std::string Printable(const std::string& url);

protected:
    // Gets only addresses that passed the checks. False when it could not be handed on.
    virtual bool Launch(const std::string& url) = 0;
};

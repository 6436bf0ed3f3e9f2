// CrashReportService: the app-services check and the crash reporter behind it.
//
// CheckDependencies asks whether the services the crash reporter needs are there and calls
// back once with the answer (on the main thread, now or on a later frame). Only after an
// Available answer does the game turn on reports for uncaught exceptions, which then end the
// run with a report instead of a bare abort. A service that cannot report answers Missing.
#pragma once

#include <functional>
#include <string_view>

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableOther
};

std::string_view DependencyStatusName(DependencyStatus s);

class CrashReportService {
public:
    virtual ~CrashReportService() = default;
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    // True: an uncaught exception writes a crash report and ends the run.
    virtual void SetUncaughtExceptionsFatal(bool fatal) = 0;
    virtual bool UncaughtExceptionsFatal() const = 0;
};

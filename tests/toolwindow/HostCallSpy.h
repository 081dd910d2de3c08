// Records every host operation the plug-in calls, by name and in order, while passing each
// call on to the host whose tables were bound before (the real host, usually). One at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class HostCallSpy {
  public:
    HostCallSpy();   // wraps the tables bound now
    ~HostCallSpy();  // binds the wrapped tables again
    HostCallSpy(const HostCallSpy&) = delete;
    HostCallSpy& operator=(const HostCallSpy&) = delete;

    static const std::vector<std::string>& calls();
    static void clear();
    static int count(std::string_view name);
};

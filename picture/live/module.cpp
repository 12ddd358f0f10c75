#include "module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "names.h"

namespace picture {

namespace {

std::string cannotLoad(const std::string& why) {
    return "cannot load the live view's server: " + escapedForMessage(why);
}

}  // namespace

std::string loadServerModule(const LiveServerModule*& module) {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return cannotLoad("cannot find graph-picture's own file: " + failed.message());
    const std::string path = (self.parent_path() / GRAPH_LIVE_MODULE).lexically_normal();
    // Kept loaded until the process ends, the handle closed or not: the
    // server's threads run its code until then, and the sanitizers' reports
    // at the end read its symbols.
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) return cannotLoad(dlerror());
    module = static_cast<const LiveServerModule*>(dlsym(handle, "graph_picture_live_module"));
    dlclose(handle);
    if (module == nullptr) return cannotLoad(path + " is not graph-picture's live module");
    if (module->interface != liveServerInterface)
        return cannotLoad(path + " is of another build of graph-picture");
    return "";
}

}  // namespace picture

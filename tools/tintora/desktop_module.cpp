/*
 * Finds the SDL module, opens it on the first CreateBackend call and asks its factory function for
 * a backend. The handle is kept for later calls, and a failed load leaves it null so the next call
 * tries again. It is closed only in the destructor, because the code of the backends lives inside
 * the module.
 */
#include "tools/tintora/desktop_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace launcher {

namespace {

constexpr char kModuleName[] = "tintora-sdl.so";

std::filesystem::path ModulePath() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path folder = program.parent_path();
    // The fallback is not tested here: if it is absent too, dlopen fails and its message reaches
    // the caller.
    if (std::filesystem::path beside = folder / kModuleName; std::filesystem::exists(beside, ec)) return beside;
    return folder.parent_path() / TINTORA_MODULE_DIR / kModuleName;
}

}  // namespace

DesktopModule::~DesktopModule() {
    if (handle_) dlclose(handle_);
}

std::unique_ptr<platform::Backend> DesktopModule::CreateBackend(const platform::DeviceProfile& profile,
                                                                const platform::SdlBackend::Settings& settings,
                                                                std::string* error) {
    if (!handle_) {
        std::filesystem::path path = ModulePath();
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            if (error) *error = dlerror();
            return nullptr;
        }
    }
    auto create = reinterpret_cast<platform::CreateSdlBackendFunction>(dlsym(handle_, platform::kCreateSdlBackendName));
    if (!create) {
        if (error) *error = dlerror();
        return nullptr;
    }
    return std::unique_ptr<platform::Backend>(create(&profile, &settings, error));
}

}  // namespace launcher

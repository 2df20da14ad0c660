#include "plot_file.h"

#include <cerrno>

#include "messages/messages.h"
#include "settings/settings.h"

namespace app {

std::string write_plot_file(const std::string& path, const std::string& svg) {
    const int error = settings::replace_named_file(path.c_str(), svg.data(), svg.size());
    if (error == 0) return "";
    // A FIFO, a device, or a name with no file at its end ("dir/", "..").
    if (error == EINVAL) return messages::translated("not a regular file");
    return messages::system_reason(error);
}

}  // namespace app

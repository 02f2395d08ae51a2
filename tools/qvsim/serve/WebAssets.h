// The files of qvsim --serve's page (web/), compiled into qvsim by the
// build (EmbedWebAssets.cmake writes the table), so that the page needs
// nothing from anywhere else at run time.
#pragma once

#include <string_view>

namespace qvsim {

struct WebAsset {
    std::string_view path;         // as requested, "/" for the page itself
    std::string_view contentType;
    std::string_view data;
};

// The asset served at path, or nullptr.
const WebAsset* FindWebAsset(std::string_view path);

}  // namespace qvsim

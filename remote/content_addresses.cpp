#include "remote/content_addresses.h"

#include "content_base_address.h"

namespace vantelo {
namespace {

constexpr ContentFile kFiles[] = {
    {"/eyy/1.txt", ContentFileKind::Caption, 1},         {"/eyy/2.txt", ContentFileKind::Caption, 2},
    {"/eyy/3.txt", ContentFileKind::Caption, 3},         {"/eyy/4.txt", ContentFileKind::Caption, 4},
    {"/eyy/5.txt", ContentFileKind::Caption, 5},         {"/eyy/1wangzhi.txt", ContentFileKind::Address, 1},
    {"/eyy/2wangzhi.txt", ContentFileKind::Address, 2},  {"/eyy/3wangzhi.txt", ContentFileKind::Address, 3},
    {"/eyy/4wangzhi.txt", ContentFileKind::Address, 4},  {"/eyy/5wangzhi.txt", ContentFileKind::Address, 5},
    {"/wangzhi.txt", ContentFileKind::MoreResources, 6},
};

std::string PathOf(ContentFileKind kind, int button) {
    for (const ContentFile& file : kFiles)
        if (file.kind == kind && file.button == button) return file.path;
    return std::string();
}

}  // namespace

const char* ContentBaseAddress() { return VANTELO_CONTENT_BASE_ADDRESS; }

std::span<const ContentFile> ContentFiles() { return kFiles; }

std::string CaptionFileAddress(int n) { return ContentBaseAddress() + PathOf(ContentFileKind::Caption, n); }

std::string AddressFileAddress(int n) { return ContentBaseAddress() + PathOf(ContentFileKind::Address, n); }

std::string MoreResourcesFileAddress() { return ContentBaseAddress() + PathOf(ContentFileKind::MoreResources, 6); }

}  // namespace vantelo

#pragma once

// POSIX ACLs for tests of what a new file is given: set through their extended attributes, so that no tool of the
// acl package is needed.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <sys/xattr.h>

namespace zolt::testing
{
// One entry of an ACL: a tag, permissions (4 read, 2 write, 1 execute) and the user or group it names.
struct AclEntry
{
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t ownerEntry = 0x01, userEntry = 0x02, groupEntry = 0x04, maskEntry = 0x10, othersEntry = 0x20;
constexpr std::uint32_t noId = 0xffffffffu;

// An ACL as the kernel keeps it in an extended attribute: a version, then the entries, sorted by tag and id.
inline std::string aclAttribute(std::initializer_list<AclEntry> entries)
{
    std::string bytes;
    const auto append = [&bytes](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    append(std::uint32_t(2));
    for (const auto& entry : entries)
    {
        append(entry.tag);
        append(entry.permissions);
        append(entry.id);
    }
    return bytes;
}

// What `setfacl -d -m u::rw,u:65534:rw,g::r,o::- folder` sets: new files there are open to their owner and that
// user, readable by their group and closed to others, whatever the file-creation mask.
inline std::string defaultAclWithANamedUser()
{
    return aclAttribute({ { ownerEntry, 6, noId },
                          { userEntry, 6, 65534 },
                          { groupEntry, 4, noId },
                          { maskEntry, 6, noId },
                          { othersEntry, 0, noId } });
}

// Gives the folder a default ACL, which new files in it take; false when its file system keeps none.
inline bool setDefaultAcl(const std::string& folder, const std::string& attribute)
{
    return setxattr(folder.c_str(), "system.posix_acl_default", attribute.data(), attribute.size(), 0) == 0;
}

// A file's access ACL in that form; empty when it has none beyond its permission bits.
inline std::string aclOf(const std::string& path)
{
    std::string bytes(1024, '\0');
    const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    bytes.resize(size > 0 ? std::size_t(size) : 0);
    return bytes;
}
} // namespace zolt::testing

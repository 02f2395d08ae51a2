// The registry's tests share this fixture: a store over a fake host with its
// two faces (the calls of a process, the controller's), and small helpers to
// build value bytes and open keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/ControllerRegistry.h"
#include "registry/ProcessRegistry.h"
#include "registry/RegistryStore.h"
#include "unit/handset/registry/FakeRegistryHost.h"

namespace handset::testing {

inline std::vector<BYTE> DwordBytes(DWORD value) {
    return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}

// UTF-16LE bytes of the text, with its terminating NUL.
inline std::vector<BYTE> SzBytes(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(BYTE(c));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

class RegistryTest : public ::testing::Test {
protected:
    static constexpr DWORD kService = 7;   // a simulated process
    static constexpr DWORD kOther = 9;     // another one

    HKEY Create(DWORD pid, HKEY base, const char16_t* path) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, process.CreateKeyEx(pid, base, path, &key, nullptr));
        return key;
    }

    LONG Set(DWORD pid, HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
        return process.SetValueEx(pid, key, name, type, data.data(), DWORD(data.size()));
    }

    // The value's bytes as a process reads them, or an empty vector when the read fails.
    std::vector<BYTE> Read(DWORD pid, HKEY key, const char16_t* name, DWORD* type = nullptr) {
        DWORD size = 0;
        if (process.QueryValueEx(pid, key, name, type, nullptr, &size) != ERROR_SUCCESS) return {};
        std::vector<BYTE> data(size);
        if (process.QueryValueEx(pid, key, name, type, data.data(), &size) != ERROR_SUCCESS) return {};
        return data;
    }

    std::vector<std::string> Show(HKEY root, const std::u16string& path) {
        std::vector<std::string> lines;
        EXPECT_TRUE(registry.ShowKey(root, path, &lines));
        return lines;
    }

    FakeRegistryHost host;
    RegistryStore store{host};
    ProcessRegistry process{store};
    ControllerRegistry registry{store};
};

}  // namespace handset::testing

// An in-memory PropertyStore for tests: keeps values by key, logs every
// read and write in order, and can fail at its k-th call.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/property_store.h"

namespace xelt::test {

class MemoryStore : public PropertyStore {
public:
    std::map<std::string, Variant, std::less<>> values;
    std::vector<std::string> log;  // "R:key" or "W:key", in call order
    int failAtCall = 0;            // 1-based; 0 never fails
    Status failure{ErrorCode::ErrorDelHost};

    Status ReadProperty(std::string_view key, const Variant& def, Variant& out) override {
        XG_TRY(Count());
        log.push_back("R:" + std::string(key));
        const auto it = values.find(key);
        out = it == values.end() ? def : it->second;
        return {};
    }
    Status WriteProperty(std::string_view key, const Variant& value) override {
        XG_TRY(Count());
        log.push_back("W:" + std::string(key));
        values.insert_or_assign(std::string(key), value);
        return {};
    }

private:
    Status Count() {
        ++calls_;
        return calls_ == failAtCall ? failure : Status();
    }
    int calls_ = 0;
};

}  // namespace xelt::test

#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "model/KeyboardTransfer.h"
#include "model/ProfileStore.h"
#include "session/Result.h"

// Private to the session: the model's results as the session's.
namespace orvantix::session {

// The failed step of `transfer`, which must have failed.
Failure FailureOf(const model::TransferResult& transfer);
// What `transfer` asks to tell, whether it failed or not; `backups` is the backups folder.
void AddNotes(const model::TransferResult& transfer, const std::filesystem::path& backups,
              std::vector<Note>& notes);
// Why a file was refused.
Failure FailureOf(model::FileRefusal refusal, const std::filesystem::path& file,
                  std::string reason);

template <class Value>
Result<Value> FromTransfer(const model::TransferResult& transfer,
                           const std::filesystem::path& backups, Value value = {}) {
    Result<Value> result;
    if (!transfer.Ok()) {
        result.failure = FailureOf(transfer);
    }
    result.value = std::move(value);
    AddNotes(transfer, backups, result.notes);
    return result;
}

template <class Value>
Result<Value> Failed(Failure failure, Value value = {}) {
    Result<Value> result;
    result.failure = std::move(failure);
    result.value = std::move(value);
    return result;
}

}  // namespace orvantix::session

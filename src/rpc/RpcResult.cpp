/*
 * Decodes the reply under lock_ and hands out its result or raises its error, so concurrent
 * callers never decode at once.
 */
#include "rpc/RpcResult.h"

RpcValue RpcResult::GetValue(const RpcType* type) {
    std::scoped_lock lock(lock_);
    if (response_->exception) std::rethrow_exception(response_->exception);
    if (!decoded_) {
        // The first successful decode fixes the type; later calls return that same value whatever
        // type they pass.
        response_->Decode({type});
        decoded_ = true;
        if (response_->exception) std::rethrow_exception(response_->exception);
    }
    return response_->result;
}

std::exception_ptr RpcResult::GetError() {
    std::scoped_lock lock(lock_);
    // decoded_ stays false, so a later GetValue still decodes for its own type.
    if (!response_->exception && !decoded_ && response_->body) {
        try {
            response_->Decode({TypeOf<void>()});
        } catch (const std::exception&) {
            // A reply that does not decode carries no error record.
        }
    }
    return response_->exception;
}

#pragma once
// Parameters handed to ViewManager::open/close and on to a view. Each screen defines the
// positions it reads. A view's own open receives two elements: [IBaseView* (the view itself),
// ViewParams (the caller's list)].
#include <any>
#include <vector>

using ViewParams = std::vector<std::any>;

// Element `i` of `params` as T, or null when it is missing or of another type.
template <class T>
const T* ViewParam(const ViewParams& params, std::size_t i) {
    if (i >= params.size()) return nullptr;
    return std::any_cast<T>(&params[i]);
}

#pragma once
// The friends list's data; the waiting room and the settlement read it too.
// Owned by its controller. Main thread only.

#include "ui/framework/BaseModel.h"

class FriendsListModel : public BaseModel {
  public:
    using BaseModel::BaseModel;
};

// The kept-settings store as the About screen sees it.
#include "internal/gui/about/about.h"

namespace vesk::about {
namespace {

class StoreKept final : public Kept {
 public:
  explicit StoreKept(kept::Store& store) : store_(store) {}
  std::string Folder() const override { return store_.Folder(); }
  // The store stops remembering the size even when a key could not be
  // written away; what it says of that is its own.
  void Forget() override { (void)store_.Forget(); }

 private:
  kept::Store& store_;
};

}  // namespace

std::shared_ptr<Kept> KeptBy(kept::Store& store) { return std::make_shared<StoreKept>(store); }

}  // namespace vesk::about

/*
 * Forwards path lookups to Resources and builds nodes from templates in stages: each instancing
 * method calls the simpler one and hands its null on, so a missing template reaches the caller as
 * null. CallGC works differently, leaving its release to a coroutine that waits for a later frame.
 */
#include "ui/framework/ResourceLoader.h"

#include "app/Coroutiner.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Template.h"

std::optional<std::string> ResourceLoader::Load(std::string_view path, ResourceKind kind) {
    return Resources::Resolve(path, kind);
}

std::optional<std::string> ResourceLoader::LoadAsyn(std::string_view path, ResourceKind kind,
                                                    const std::function<void()>& action) {
    (void)action;
    return Load(path, kind);
}

std::map<std::string, std::string> ResourceLoader::LoadAll(std::string_view folder, ResourceKind kind) {
    return Resources::LoadAll(folder, kind);
}

std::shared_ptr<const Template> ResourceLoader::LoadTemplate(std::string_view path) {
    return Resources::LoadTemplate(path);
}

std::unique_ptr<Node> ResourceLoader::Instantiate(std::string_view path) {
    auto t = LoadTemplate(path);
    if (!t) return nullptr;
    return t->Instantiate();
}

std::unique_ptr<Node> ResourceLoader::InstantiateTemplate(std::string_view path, const std::string& name) {
    auto node = Instantiate("Templates/" + std::string(path));
    if (node) node->SetName(name);
    return node;
}

Node* ResourceLoader::InstantiateIdentityTemplate(std::string_view path, const std::string& name,
                                                  Node* parent, bool isUIPanel) {
    // Tested before instancing, so no subtree is built that would have nowhere to go.
    if (!parent) return nullptr;
    auto node = InstantiateTemplate(path, name);
    if (!node) return nullptr;
    // Ownership passes to the parent here; n is only a borrowed pointer.
    Node* n = parent->AddChild(std::move(node));
    n->localPosition = {0, 0};
    n->localRotation = 0;
    n->localScale = {1, 1};
    if (isUIPanel) n->StretchToParent();
    return n;
}

void ResourceLoader::CallGC() {
    if (gcPending_) return;
    gcPending_ = true;
    const std::int64_t startFrame = Time::frameCount();
    // Returning true keeps the coroutine waiting: asked for in frame 100, it idles while the count
    // is still 100 and releases at 101 or later.
    Coroutiner::Start([this, startFrame] {
        // Wait for a later frame than the request's, whatever the order of the frame walk.
        if (Time::frameCount() <= startFrame) return true;
        Resources::UnloadUnused();
        // Cleared after the release, so a CallGC made while UnloadUnused runs is still ignored.
        gcPending_ = false;
        return false;
    });
}

#pragma once
// Packaged resources by path (relative to assets/, no extension), and template instancing.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/BaseClass.h"
#include "engine/Resources.h"

class Node;
class Template;

class ResourceLoader : public BaseClass<ResourceLoader> {
  public:
    // Full file path of the resource of that kind (picture, sound, video, ...), or nothing.
    std::optional<std::string> Load(std::string_view path, ResourceKind kind);
    std::optional<std::string> Load(std::string_view path) { return Load(path, ResourceKind::Any); }
    // The same as Load; `action` is not called (the load is immediate).
    std::optional<std::string> LoadAsyn(std::string_view path, ResourceKind kind,
                                        const std::function<void()>& action);
    // Every resource of that kind in the folder: name -> full path; empty when none.
    std::map<std::string, std::string> LoadAll(std::string_view folder, ResourceKind kind);
    std::map<std::string, std::string> LoadAll(std::string_view folder) {
        return LoadAll(folder, ResourceKind::Any);
    }

    // Interface templates ("UI/MainUI/UIMainView"); null when missing.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    // A new independent subtree of the template, or null when it is missing.
    std::unique_ptr<Node> Instantiate(std::string_view path);
    // "Templates/" + path, renamed `name`.
    std::unique_ptr<Node> InstantiateTemplate(std::string_view path, const std::string& name);
    // The same, attached under `parent` as its last child with position zero, no rotation and
    // scale 1, stretched over the parent when isUIPanel. Returns the attached node or null.
    Node* InstantiateIdentityTemplate(std::string_view path, const std::string& name, Node* parent,
                                      bool isUIPanel);

    // Releases unreferenced resources one frame later through Coroutiner; a call while a
    // release is pending does nothing.
    void CallGC();
    bool gcPending() const { return gcPending_; }

  private:
    bool gcPending_ = false;
};

#pragma once
// Interface templates: JSON files under assets/UI/ describing a node subtree.
//
//   {"name":"UIMainView", "pos":[x,y], "size":[w,h], "scale":[sx,sy], "rot":deg, "active":true,
//    "stretch":true | [l,b,r,t],
//    "image":{"color":"#RRGGBB", "sprite":"Texture/..", "alpha":1, "raycast":true, "fill":1},
//    "raw":{"texture":"..", "color":"#..", "uv":[x,y,w,h]},
//    "text":{"text":"..", "size":36, "color":"#..", "align":"MiddleCenter", "wrap":true},
//    "button":{"interactable":true}, "slider":{"min":0,"max":1,"value":0},
//    "toggle":{"on":false}, "scroll":{"content":"path/below/this", "vertical":true},
//    "audio":{"loop":false}, "video":{"clip":".."}, "gif":{"file":".."},
//    "children":[ ... ]}
//
// Instantiating a template, or cloning a node, gives an independent subtree.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

class Node;

class Template {
  public:
    // Parses a template text; null (with the reason in *error) on bad JSON or bad fields.
    static std::shared_ptr<Template> Parse(std::string_view jsonText, std::string* error = nullptr);
    std::unique_ptr<Node> Instantiate() const;
    const std::string& rootName() const { return rootName_; }
    ~Template();

  private:
    Template();
    // The parsed subtree; every instance is a clone of it.
    std::unique_ptr<Node> prototype_;
    std::string rootName_;
};

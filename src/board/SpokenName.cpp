#include "board/SpokenName.h"

namespace mj {

namespace {

// A face's value is written "<order>_<word>" ("1_East") for the honours and the bonus
// tiles, or as the number alone for the suits: the word without its order.
std::string Word(const std::string& value) {
    std::string::size_type cut = value.find('_');
    std::string word = cut == std::string::npos ? value : value.substr(cut + 1);
    if (word == "Chrys") return "Chrysanthemum";
    return word;
}

}  // namespace

std::string SpokenName(const TileType& face) {
    switch (face.Group) {
        case Groups::Numbers_Stones:
            return "Stones " + face.Name;
        case Groups::Numbers_Bamboo:
            return "Bamboo " + face.Name;
        case Groups::Numbers_Symbols:
            return "Symbols " + face.Name;
        case Groups::Winds:
            return Word(face.Name) + " Wind";
        case Groups::Dragons:
            return Word(face.Name) + " Dragon";
        case Groups::Flowers:
            return Word(face.Name) + " Flower";
        case Groups::Seasons:
            return Word(face.Name) + " Season";
    }
    return face.Name;
}

}  // namespace mj

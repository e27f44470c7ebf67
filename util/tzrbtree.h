// TzRedBlackTree<T>: a red-black tree over TzBinaryTree<TzRBData<T>>.
//
// Each payload adds a colour to the value. Insertion keeps the tree balanced
// (height at most twice the base-2 logarithm of the node count plus one);
// a value equal to a stored one replaces it and keeps the node's colour.
// There is no removal of single values: the tree is emptied as a whole by
// Erase or destruction, and pointers from GetPtrToData stay valid until then.
// The sentinel is black and never recoloured: a missing child counts as black.
#ifndef TZRBTREE_H
#define TZRBTREE_H

#include "tzbintree.h"

enum RBColor { BLACK = 0, RED = 1 };

template <class T>
struct TzRBData {
  RBColor Color;
  T RealData;

  TzRBData() : Color(BLACK), RealData() {}
  TzRBData(const T& v) : Color(BLACK), RealData(v) {}  // NOLINT: wraps a value
  TzRBData(const TzRBData&) = default;
  TzRBData& operator=(const TzRBData&) = default;  // both fields

  // Only the value takes part in comparisons.
  bool operator==(const TzRBData& o) const { return RealData == o.RealData; }
  bool operator!=(const TzRBData& o) const { return !(RealData == o.RealData); }
  bool operator<(const TzRBData& o) const { return RealData < o.RealData; }
  bool operator>(const TzRBData& o) const { return o.RealData < RealData; }
};

// Replacing the value of a red-black node keeps its colour: taking the
// colour of the new (black) payload would break the balance.
template <class T>
struct TzTreeReplace<TzRBData<T>> {
  static void Assign(TzRBData<T>& stored, const TzRBData<T>& v) { stored.RealData = v.RealData; }
};

template <class T>
class TzRedBlackTree : public TzBinaryTree<TzRBData<T>> {
  using Node = TzTreeNode<TzRBData<T>>;

 public:
  TzRedBlackTree() = default;
  ~TzRedBlackTree() = default;

  // Inserts v, or replaces the stored value equal to it.
  void Insert(const T& v);
  // The stored value equal to v, or null.
  T* GetPtrToData(const T& v) const;
  // The plain tree's removal of one value keeps no colours and would break
  // the balance: a red-black tree is emptied only as a whole.
  TzBoolean Delete(const TzRBData<T>& v) = delete;

 protected:
  // Turns x down to its Down side (&Node::Less: to the left); its child on
  // the Up side takes its place. A left and a right rotation are the same
  // steps with the sides swapped.
  template <Node* Node::*Down, Node* Node::*Up>
  void Rotate(Node* x);
  // One step of the repair after an insertion, at the red node z whose red
  // parent is the Near child of its grandparent (Far is the other side);
  // the node where the repair goes on.
  template <Node* Node::*Near, Node* Node::*Far>
  Node* Repair(Node* z);
};

template <class T>
void TzRedBlackTree<T>::Insert(const T& v) {
  Node* z = this->InternalInsert(TzRBData<T>(v));
  if (z == nullptr) return;  // replaced: shape and colours stay
  z->Data.Color = RED;
  while (z != this->Root && z->Parent->Data.Color == RED)
    z = z->Parent == z->Parent->Parent->Less ? Repair<&Node::Less, &Node::More>(z)
                                             : Repair<&Node::More, &Node::Less>(z);
  this->Root->Data.Color = BLACK;
}

template <class T>
template <typename TzRedBlackTree<T>::Node* TzRedBlackTree<T>::Node::*Near,
          typename TzRedBlackTree<T>::Node* TzRedBlackTree<T>::Node::*Far>
typename TzRedBlackTree<T>::Node* TzRedBlackTree<T>::Repair(Node* z) {
  Node* parent = z->Parent;
  Node* grand = parent->Parent;
  Node* uncle = grand->*Far;
  if (uncle->Data.Color == RED) {
    parent->Data.Color = BLACK;
    uncle->Data.Color = BLACK;
    grand->Data.Color = RED;
    return grand;
  }
  if (z == parent->*Far) {
    z = parent;
    Rotate<Near, Far>(z);
  }
  z->Parent->Data.Color = BLACK;
  z->Parent->Parent->Data.Color = RED;
  Rotate<Far, Near>(z->Parent->Parent);
  return z;
}

template <class T>
T* TzRedBlackTree<T>::GetPtrToData(const T& v) const {
  Node* x = this->Search(TzRBData<T>(v));
  return x == this->Sentinel ? nullptr : &x->Data.RealData;
}

template <class T>
template <typename TzRedBlackTree<T>::Node* TzRedBlackTree<T>::Node::*Down,
          typename TzRedBlackTree<T>::Node* TzRedBlackTree<T>::Node::*Up>
void TzRedBlackTree<T>::Rotate(Node* x) {
  Node* const s = this->Sentinel;
  Node* y = x->*Up;
  x->*Up = y->*Down;
  if (y->*Down != s) (y->*Down)->Parent = x;
  y->Parent = x->Parent;
  if (x->Parent == s)
    this->Root = y;
  else if (x == x->Parent->*Down)
    x->Parent->*Down = y;
  else
    x->Parent->*Up = y;
  y->*Down = x;
  x->Parent = y;
}

#endif

/*
 * Implements the relay port, a sending port that takes one sender of its own and answers each data
 * question and demand by asking that sender, so that the receivers behind it read the sender's
 * packs. It also prints its connections and instantiates Relay<T> once for each value type.
 */
#include <string>

#include "relay.h"
#include "report_points.h"

Relay_port::Relay_port() { class_name = "Relay_port"; }

Relay_port::Relay_port(const char* name, int number) : Sender_port(name, number) { class_name = "Relay_port"; }

Relay_port::~Relay_port() = default;

Boolean Relay_port::Init(const char* name, int number) { return Port::Init(name, number); }

Boolean Relay_port::Set_sender(Port* s) {
  // The relay's own three report points are passed, so a refused sender is reported as a relay
  // point and explained from the relay's table.
  return Take_sender(sender, s, {Relay_point::no_sender, Relay_point::sender_already, Relay_point::types_differ});
}

Boolean Relay_port::Are_you_ready() { return sender && number_of_receivers >= 0 ? YES : NO; }

void Relay_port::Creq() { sender->Creq(); }
void Relay_port::Set_data_pack_array() { sender->Set_data_pack_array(); }
Boolean Relay_port::Can_you_get_data(Long t1, Long t2) { return sender->Can_you_get_data(t1, t2); }
void Relay_port::Get_data_pack_array(Data_pack* const*& array, int& n) { sender->Get_data_pack_array(array, n); }
Long Relay_port::Oldest_data_time() { return sender->Oldest_data_time(); }
Long Relay_port::Newest_data_time() { return sender->Newest_data_time(); }
int Relay_port::Number_of_data_packs() { return sender->Number_of_data_packs(); }
Boolean Relay_port::Get_data_pack(Data_pack*& before, Long t, Data_pack*& after, char mode) {
  return sender->Get_data_pack(before, t, after, mode);
}
void Relay_port::Reduce_data_pack_stock() { sender->Reduce_data_pack_stock(); }

void Relay_port::Print_connection(FILE* f, const char* prefix) {
  const char* p = prefix ? prefix : "";
  Oprint(f, p);
  std::string text;
  {
    // The Memory_site lives only while the prefix text is built, tagged with the relay's
    // connection_text_memory point and this port.
    Memory_site site(Relay_point::connection_text_memory, "", 0, 1, this);
    text = std::string(p) + "Connected > ";
  }
  if (!sender)
    std::fprintf(f, "%s\tNot connected to sender.\n", p);
  else
    sender->Oprint(f, text.c_str());
  if (number_of_receivers <= 0) std::fprintf(f, "%s\tNot connected to receiver.\n", p);
  // Each receiver is printed with the caller's prefix followed by "Connected > ".
  for (Port* r : receiver_array) r->Oprint(f, text.c_str());
}

// These explicit instantiations, one per type QAVLEN_EACH_VALUE_TYPE lists, match the extern
// template declarations in relay.h, so Relay<T> is compiled here and nowhere else.
#define QAVLEN_RELAY_TYPE(T, NAME) template class Relay<T>;
QAVLEN_EACH_VALUE_TYPE(QAVLEN_RELAY_TYPE)

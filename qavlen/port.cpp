/*
 * Base behaviour shared by every port: its one-line description, naming through Object, refusals
 * of the operations a class does not support, and Take_sender, the check by which a one-sender
 * port accepts its sender. Each refusal reports at its own point, describing the offered port when
 * there is one, and returns NO.
 */
#include "port.h"

#include <cstring>

#include "report_points.h"

Port::Port() { class_name = "Port"; }

Port::Port(const char* name, int number) {
  class_name = "Port";
  Init(name, number);
}

Port::~Port() = default;

void Port::Cprint(FILE* f, const char* prefix) const {
  const char* name = Object_name();
  std::fprintf(f, "%s%s<%s> %s %d \n", prefix ? prefix : "", Class_name(), Data_pack_type(), name ? name : "(null)",
               Object_number());
}

Boolean Port::Init(const char* name, int number) { return Object::Init(name, number); }

Boolean Port::Set_sender(Port* s) {
  Report_with(Port_point::takes_no_sender, [s] {
    if (s) s->Oprint(stderr, "    sender > ");
  });
  return NO;
}

// The checks run in this order: a null sender, then one already held (which is never replaced),
// then type names that differ by strcmp. held is set only when all three pass.
Boolean Port::Take_sender(Port*& held, Port* s, const Sender_refusals& at) {
  if (!s) {
    Report(at.none);
    return NO;
  }
  if (held) {
    Report_with(at.second, [&] {
      held->Cprint(stderr, "    connected to  : ");
      s->Cprint(stderr, "    connecting to : ");
    });
    return NO;
  }
  if (std::strcmp(s->Data_pack_type(), Data_pack_type()) != 0) {
    Report_with(at.other_type, [s] { s->Oprint(stderr, "    s > "); });
    return NO;
  }
  held = s;
  return YES;
}

Boolean Port::Register_receiver(Port* r) {
  Report_with(Port_point::has_no_receivers, [r] {
    if (r) r->Oprint(stderr, "    receiver > ");
  });
  return NO;
}

Boolean Port::Switch() {
  Report(Port_point::cannot_switch);
  return NO;
}

void Port::Creq() {}

void Port::Print_connection(FILE* f, const char* prefix) {
  const char* p = prefix ? prefix : "";
  Oprint(f, p);
  std::fprintf(f, "%s    This port not connected.\n", p);
}

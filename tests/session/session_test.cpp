/*
 * Checks how Inicia_SIntegra and Finaliza_SIntegra treat a Session. A start on a closed session
 * clears its data and counters, keeps period_text, and sets the cfop and ncm paths from the folder
 * given. A start on a session that is already open changes nothing. A close can be repeated and
 * drops only e_file.
 */
#include "session/session.hpp"

#include <gtest/gtest.h>

namespace esc {
namespace {

TEST(Session, OpeningClearsTheFileButKeepsThePeriodText) {
  Session s;
  s.period_text = "de 01/01/2013 ate 31/01/2013";
  s.taxpayer_cnpj = "11222333000181";
  s.period_start = 41275;
  s.count(Counter::R50) = 3;
  Inicia_SIntegra(s, "/opt/host/");
  EXPECT_TRUE(s.open);
  EXPECT_TRUE(s.taxpayer_cnpj.empty());
  EXPECT_EQ(s.period_start, 0);
  EXPECT_EQ(s.count(Counter::R50), 0);
  EXPECT_EQ(s.period_text, "de 01/01/2013 ate 31/01/2013");
  EXPECT_EQ(s.cfop.path(), "/opt/host/cfop.res");
  EXPECT_EQ(s.ncm.path(), "/opt/host/ncm.res");
}

TEST(Session, ASecondStartChangesNothing) {
  Session s;
  Inicia_SIntegra(s, "/a/");
  s.count(Counter::R10) = 1;
  s.e_file.emplace();
  Inicia_SIntegra(s, "/b/");
  EXPECT_EQ(s.count(Counter::R10), 1);
  EXPECT_TRUE(s.e_file.has_value());
  EXPECT_EQ(s.cfop.path(), "/a/cfop.res");
}

TEST(Session, ClosingDropsTheELinesOnly) {
  Session s;
  Inicia_SIntegra(s, "/a/");
  s.count(Counter::R50) = 2;
  s.e_file.emplace();
  Finaliza_SIntegra(s);
  Finaliza_SIntegra(s);
  EXPECT_FALSE(s.open);
  EXPECT_FALSE(s.e_file.has_value());
  EXPECT_EQ(s.count(Counter::R50), 2);
  Inicia_SIntegra(s, "/a/");
  // The counters survive a close and are zeroed only by the next start.
  EXPECT_EQ(s.count(Counter::R50), 0);
}

}  // namespace
}  // namespace esc

// Sequences on the database file as stations share it: NOCACHE, each draw is the next number
// whichever session draws it, no number is handed out twice, and no rollback hands one out again.
#include "TestSupport.h"

namespace oracle::test {
namespace {

std::string Next(Session& s, const char* sequence = "NORVA.SQ_BLOCO") {
  return One(s, std::string("SELECT ") + sequence + ".NEXTVAL FROM DUAL");
}

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = TempPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
    a_ = NewSession(path_);
    b_ = NewSession(path_);
    a_->Execute("CREATE SEQUENCE NORVA.SQ_BLOCO START WITH 1 NOCACHE");
    a_->Execute("CREATE TABLE NORVA.T_BLOCO (ID NUMBER(10) NOT NULL, NOME VARCHAR2(10) NOT NULL)");
  }
  std::string path_;
  std::unique_ptr<Session> a_, b_;
};

TEST_F(SequenceTest, EachDrawIsTheNextNumberWhicheverSessionDrawsIt) {
  EXPECT_EQ(Next(*a_), "1");
  EXPECT_EQ(Next(*b_), "2");
  EXPECT_EQ(Next(*a_), "3");
  EXPECT_EQ(One(*a_, "SELECT NORVA.SQ_BLOCO.CURRVAL FROM DUAL"), "3");
  EXPECT_EQ(Next(*b_), "4");
  b_.reset();
  a_.reset();
  auto c = NewSession(path_);
  EXPECT_EQ(Next(*c), "5");
  // the sequence's MAXVALUE holds for every session
  c->Execute("CREATE SEQUENCE NORVA.SQ_CURTA START WITH 1 MAXVALUE 2 NOCACHE");
  EXPECT_EQ(Next(*c, "NORVA.SQ_CURTA"), "1");
  auto d = NewSession(path_);
  EXPECT_EQ(Next(*d, "NORVA.SQ_CURTA"), "2");
  EXPECT_EQ(ErrorCode(*c, "SELECT NORVA.SQ_CURTA.NEXTVAL FROM DUAL"), 8004);
  EXPECT_EQ(ErrorCode(*d, "SELECT NORVA.SQ_CURTA.NEXTVAL FROM DUAL"), 8004);
}

// What undoes a draw: a rollback, a rollback to a savepoint, a statement that fails, a block
// that fails. The numbers drawn stay drawn: the other session draws after them.
TEST_F(SequenceTest, ARolledBackDrawIsNotHandedOutAgain) {
  struct Caso {
    const char* nome;
    void (*desfaz)(Session& s);
  } casos[] = {
      {"rollback",
       [](Session& s) {
         s.StartTransaction();
         Next(s);
         s.Rollback();
       }},
      {"rollback to a savepoint",
       [](Session& s) {
         s.StartTransaction();
         s.Execute("SAVEPOINT ANTES");
         Next(s);
         s.Execute("ROLLBACK TO SAVEPOINT ANTES");
         s.Commit();
       }},
      {"failed insert",
       [](Session& s) {
         EXPECT_EQ(ErrorCode(s, "INSERT INTO NORVA.T_BLOCO (ID, NOME) VALUES (NORVA.SQ_BLOCO.NEXTVAL, NULL)"), 1400);
       }},
      {"failed insert in a transaction",
       [](Session& s) {
         s.StartTransaction();
         EXPECT_EQ(ErrorCode(s, "INSERT INTO NORVA.T_BLOCO (ID, NOME) VALUES (NORVA.SQ_BLOCO.NEXTVAL, NULL)"), 1400);
         s.Rollback();
       }},
      {"failed block",
       [](Session& s) {
         EXPECT_EQ(ErrorCode(s, "DECLARE n NUMBER; BEGIN SELECT NORVA.SQ_BLOCO.NEXTVAL INTO n FROM DUAL; "
                                "RAISE_APPLICATION_ERROR(-20001, 'desfaz'); END;"),
                   20001);
       }},
  };
  int primeiro = 1;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c.desfaz(*a_);
    EXPECT_EQ(Next(*b_), std::to_string(primeiro + 1));
    EXPECT_EQ(Next(*a_), std::to_string(primeiro + 2));
    primeiro += 3;
  }
}

TEST_F(SequenceTest, ASequenceDroppedOrMadeAgainByAnotherSessionIsReadAgain) {
  EXPECT_EQ(Next(*a_), "1");
  b_->Execute("DROP SEQUENCE NORVA.SQ_BLOCO");
  EXPECT_EQ(ErrorCode(*a_, "SELECT NORVA.SQ_BLOCO.NEXTVAL FROM DUAL"), 2289);
  b_->Execute("CREATE SEQUENCE NORVA.SQ_BLOCO START WITH 500 NOCACHE");
  EXPECT_EQ(Next(*a_), "500");
  EXPECT_EQ(Next(*b_), "501");
}

}  // namespace
}  // namespace oracle::test

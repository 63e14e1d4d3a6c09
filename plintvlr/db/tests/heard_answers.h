#pragma once
// For tests: hears, for its lifetime, everything the project database tells
// and asks the engineer (database_answer.h), in order, and answers its
// questions from a queue; an empty queue answers Yes, the button a question
// box offers first. The listener that was installed is back afterwards.

#include "plintvlr/db/database_answer.h"
#include "plintvlr/db/project_services.h"

#include <deque>
#include <vector>

struct HeardAnswer : DatabaseAnswer {
    bool question = false;
};

class HeardAnswers : public DatabaseListener {
public:
    HeardAnswers() : previous_(GetProjectHooks().listener) { GetProjectHooks().listener = this; }
    ~HeardAnswers() override { GetProjectHooks().listener = previous_; }
    HeardAnswers(const HeardAnswers&) = delete;
    HeardAnswers& operator=(const HeardAnswers&) = delete;

    // Queues the answer to the next question: true for Yes.
    HeardAnswers& Answer(bool yes)
    {
        answers_.push_back(yes);
        return *this;
    }

    const std::vector<HeardAnswer>& Heard() const { return heard_; }
    // Answers queued but not yet used.
    std::size_t Pending() const { return answers_.size(); }

    void Tell(const DatabaseAnswer& answer) override { heard_.push_back({answer, false}); }
    bool Ask(const DatabaseAnswer& question) override
    {
        heard_.push_back({question, true});
        if (answers_.empty())
            return true;
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }

private:
    DatabaseListener* previous_;
    std::deque<bool> answers_;
    std::vector<HeardAnswer> heard_;
};

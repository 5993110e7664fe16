/*
 * Applies a recording's records one at a time to a running window and stops at the first one that
 * does not fit. playUntil drives the run from outside; when an input makes the game show a message
 * box, answerBox takes over inside that input and drives the same records on until the box's
 * answer comes. Both hand records to step and share one read-ahead record, so neither loses what
 * the other has read.
 */
#include "replay/Player.h"

namespace q2::replay {

void Player::diverge(const std::string& why) {
    // The first cause is kept: a divergence noted inside a message box is not overwritten by the
    // outer step as it returns.
    if (state_ == State::Going) {
        state_ = State::Diverged;
        why_ = "diverged at " + std::to_string(ss_.sys.timers.now()) + " ms: " + why;
    }
}

bool Player::step() {
    if (state_ != State::Going)
        return false;
    Record r;
    if (pending_) {
        r = *pending_;
        // Cleared before the record is applied: the input may show a box, and answerBox then reads
        // on from here. r is a copy, so it outlives that.
        pending_.reset();
    } else if (!reader_.next(r)) {
        state_ = State::Unreadable;
        why_ = reader_.error().empty()
                   ? "truncated: no end mark after " + std::to_string(lastAt_) + " ms, " +
                         std::to_string(inputs_) + " inputs (exact so far)"
                   : reader_.error() + " (after " + std::to_string(lastAt_) + " ms, " +
                         std::to_string(inputs_) + " inputs)";
        return false;
    }
    // The writer hashes right after a clock input whenever a hash is due: so the hash is the
    // very next record, and it is checked before anything else is applied.
    if (hashDue_ != (r.kind == Record::Hash)) {
        diverge(hashDue_ ? "a state hash is missing" : "a state hash that is not due here");
        return false;
    }
    switch (r.kind) {
    case Record::End:
        if (r.count != inputs_)
            diverge("the file counts " + std::to_string(r.count) + " inputs, " +
                    std::to_string(inputs_) + " were read");
        else if (boxDepth_ > 0)
            diverge("a message box of this run was never answered");
        else if (RunHash(ss_, seam_, Pixels::Sizes) != r.hash)
            diverge("the game's state or its inputs at the end differ from the recording's");
        else
            state_ = State::Exact;
        return false;
    case Record::Hash:
        hashDue_ = false;
        if (r.at != ss_.sys.timers.now())
            diverge("a state hash of " + std::to_string(r.at) + " ms");
        else if ((RunHash(ss_, seam_, hashPixels_ ? Pixels::Every : Pixels::Sizes) & 0xFFFF) !=
                 r.hash)
            diverge("the game's state or its inputs differ from the recording's");
        return state_ == State::Going;
    case Record::Input:
        break;
    }
    ++inputs_;
    lastAt_ = r.at;
    const Input& in = r.input;
    if (in.kind == InputKind::BoxAnswer) {
        diverge("a message box was answered that this run did not show");
        return false;
    }
    // A clock input is what moves the time, so it alone may lie ahead; with the timers at 120 ms,
    // a click recorded at 125 ms diverges.
    if (in.kind != InputKind::Clock && in.at != ss_.sys.timers.now()) {
        diverge("an input of " + std::to_string(in.at) + " ms came at " +
                std::to_string(ss_.sys.timers.now()) + " ms");
        return false;
    }
    seam_.input(in);
    if (in.kind == InputKind::Clock)
        hashDue_ = schedule_.due(ss_.sys.timers.now(), hashPixels_);
    return state_ == State::Going;
}

Player::State Player::playUntil(std::int64_t t, std::uint64_t budget) {
    for (; state_ == State::Going && budget > 0; --budget) {
        if (!pending_) {
            Record r;
            if (!reader_.next(r)) {
                step(); // reports the end of the bytes or the error
                break;
            }
            pending_ = r;
        }
        // The bound holds back inputs alone. With t at 100, the clock input of 100 and its hash
        // are both taken, and the clock input of 110 stays pending for the next call.
        if (pending_->kind == Record::Input && pending_->at > t)
            break;
        step();
    }
    return state_;
}

plat::MsgAnswer Player::answerBox() {
    ++boxDepth_;
    plat::MsgAnswer answer = plat::MsgAnswer::Cancel;
    while (state_ == State::Going) {
        if (!pending_) {
            Record r;
            if (!reader_.next(r)) {
                step();
                break;
            }
            pending_ = r;
        }
        // A hash owed by a clock input inside the box is checked first, through step, as it stands
        // before the answer in the file.
        if (!hashDue_ && pending_->kind == Record::Input &&
            pending_->input.kind == InputKind::BoxAnswer) {
            if (pending_->at != ss_.sys.timers.now()) {
                diverge("a message box answered at " + std::to_string(pending_->at) + " ms");
                break;
            }
            // Counted here because this answer does not pass through step, and the end mark's
            // count includes it.
            ++inputs_;
            lastAt_ = pending_->at;
            answer = pending_->input.answer;
            seam_.input(pending_->input); // applies nothing; counts in the inputs' digest
            pending_.reset();
            break;
        }
        step();
    }
    --boxDepth_;
    return answer;
}

} // namespace q2::replay

/*
 * Keeps one association per node in the shared heap, plus one global association that belongs to
 * no node. Each association has four action lists: queued_first, queued, done and in_progress.
 * DefineAssociation and ReleaseAssociation count references to a record taken from a pool, and the
 * connection-hold table records how often each client defined each connection. PollAssociations
 * walks the association list round-robin and runs PollOne's state machine on each association:
 * Down queues a connect, Connecting and Up start queued actions one at a time, and RequestSent
 * times out. CompleteAction then routes each finished action. Internal actions are freed, owners
 * with an async callback get an event, and other actions wait in done for CollectActionStatus.
 */
#include "varnht32/src/associations.h"

#include <initializer_list>

#include "varnht32/src/actions.h"
#include "varnht32/src/channels.h"
#include "varnht32/src/client.h"
#include "varnht32/src/client_services.h"
#include "varnht32/src/communication.h"
#include "varnht32/src/handles.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/service_settings.h"
#include "varnht32/src/streams.h"
#include "varnht32/src/trace.h"
#include "varnht32/src/value_items.h"
#include "varnht32/src/variables.h"

namespace vnh {

namespace {

// Status codes kept in last_status and in action statuses; in this file 1 means success and an
// action status of 0 means it is still running.
constexpr std::int32_t kLost = -421;
constexpr std::int32_t kRefused = -480;
constexpr std::int32_t kPending = -400;
constexpr std::int32_t kTimeout = -490;

ServiceState& State() { return Shared().services; }

// Set while an action waits in its owner's event queue: collecting its status
// then must not free it under the event.
constexpr std::uint8_t kModeEventQueued = 0x80;

// Maps 0..3 to the four list heads in a fixed order, and any other index gives in_progress, so
// every loop over 0..3 visits each list once, queued_first first.
std::uint32_t Lists(const Association* a, int i) {
  switch (i) {
    case 0: return a->queued_first;
    case 1: return a->queued;
    case 2: return a->done;
    default: return a->in_progress;
  }
}

// A head that still has the list-head type, as in a record back from the pool, is reactivated
// rather than allocated again. If an allocation fails, the heads made before it stay stored in the
// record and false is returned.
bool NewLists(Association* a) {
  Heap heap = SharedHeap();
  for (std::uint32_t* head : {&a->queued_first, &a->queued, &a->done, &a->in_progress}) {
    if (heap.BlockType(*head) == kTypeListHead) {
      heap.ActivateListHead(*head);
      continue;
    }
    *head = heap.NewListHead();
    if (*head == 0) return false;
  }
  return true;
}

// The record starts Idle, stamped now, with every field cleared except the list heads. If its
// heads cannot be made live, it goes back to the pool and 0 is returned.
std::uint32_t NewAssociationRecord(std::uint32_t element) {
  Heap heap = SharedHeap();
  std::uint32_t assoc = PoolGet(heap, State().association_pool);
  if (assoc == 0) return 0;
  Association* a = AssociationOf(assoc);
  // A record back from the pool keeps its four (empty) list heads.
  Association kept = *a;
  *a = Association{};
  a->queued_first = kept.queued_first;
  a->queued = kept.queued;
  a->done = kept.done;
  a->in_progress = kept.in_progress;
  if (!NewLists(a)) {
    PoolPut(heap, State().association_pool, &assoc);
    return 0;
  }
  a->element = element;
  a->state = kAssocIdle;
  a->stamp = Now();
  return assoc;
}

// lost_count counts entries into the lost status, not repeated reports: the sequence lost, lost,
// refused, lost adds 2.
void SetLastStatus(Association* a, std::int32_t status) {
  if (status == kLost && a->last_status != kLost) ++a->lost_count;
  a->last_status = status;
}

// The owner handle must check as a live client before its callback field is read; an owner of 0
// never has a callback.
bool OwnerHasAsyncCallback(std::uint32_t owner) {
  return owner != 0 && SharedHeap().CheckHandle(owner, kTypeClient) == 1 &&
         Client(owner)->async_action_callback != 0;
}

// Hands a finished action to its owner's event queue; false when it could not.
bool QueueToOwner(std::uint32_t action) {
  Action* a = ActionOf(action);
  // The mode is set only after queueing succeeds, because CollectActionStatus tests it to decide
  // whether it may free the action.
  if (!QueueClientEvent(a->owner, action)) return false;
  a->mode = kModeEventQueued;
  return true;
}

// What an action's end does beyond its status: a stream step gives up its
// stream, the library's own identify clears its node's mark and, when it
// failed, takes the node down, a node status request frees the request slot.
void EndSideEffects(std::uint32_t action, std::int32_t status) {
  // Only an internal identify that has a target changes node flags. Any status other than 1, a
  // timeout included, takes that node down. The node status slot is cleared only when this action
  // is the one holding it.
  Action* a = ActionOf(action);
  switch (a->kind) {
    case kActionStream:
      StreamActionEnded(action, status);
      break;
    case kActionIdentify:
      if (a->internal != 0 && a->area1.target.element != 0) {
        std::uint32_t element = a->area1.target.element;
        Node(element)->flags &= ~kNodeIdentifyPending;
        if (status != 1) SetNodeDown(element);
      }
      break;
    case kActionNodeStatus:
      if (State().node_status_action == action) {
        State().node_status_action = 0;
        State().node_status_channel = 0;
      }
      break;
    default:
      break;
  }
}

// Entering state 0 or 1: every action of the four lists goes. One with a user
// value whose owner has an async callback hears of it; the others are freed.
void AbortLists(std::uint32_t assoc) {
  Heap heap = SharedHeap();
  Association* a = AssociationOf(assoc);
  // All aborted actions share one status: refused if the connection was refused, otherwise lost,
  // even when last_status is still 0. For example, a refusal that leads to Idle gives each queued
  // action -480.
  std::int32_t status = a->last_status == kRefused ? kRefused : kLost;
  for (int i = 0; i < 4; ++i) {
    while (std::uint32_t action = heap.First(Lists(a, i))) {
      // Each action is taken out before anything else happens to it, so First() yields the next
      // action and the loop ends once the list is empty.
      heap.Takeout(action);
      Action* act = ActionOf(action);
      EndSideEffects(action, status);
      act->status = status;
      // Internal actions and actions without a user value are never reported; an event that cannot
      // be queued also ends in FreeAction.
      bool report = act->internal == 0 && act->user_value != 0 && OwnerHasAsyncCallback(act->owner);
      if (!report || !QueueToOwner(action)) FreeAction(action);
    }
  }
}

// A timeout status is not 1, so a set-time action that times out does not go on to its second
// phase.
void TimeOut(std::uint32_t assoc, std::uint32_t action) { CompleteAction(assoc, action, kTimeout); }

bool TimedOut(const Action* a) {
  // An action with timed == 0, such as the connect action, never times out; elapsed time counts
  // from the moment the action was started.
  return a->timed != 0 && ElapsedMs(a->started, Now()) > AnswerTimeOutMs();
}

// May the polling client start this action? Only its owner may, except the
// library's own actions, which belong to no client.
bool MayStart(const Action* a, bool global) {
  // Every call in this file passes false for global.
  return global || a->internal != 0 || a->owner == CurrentClient();
}

// Status 1 that is not finished moves the action to in_progress to await its answer. A pending
// status that is not finished leaves it queued for the next poll. Anything else, including 1 with
// finished set, completes it with that status.
void Outcome(std::uint32_t assoc, std::uint32_t action, std::int32_t status, bool finished) {
  Heap heap = SharedHeap();
  if (status == 1 && !finished) {
    heap.Into(action, AssociationOf(assoc)->in_progress);
  } else if (status == kPending && !finished) {
    // Stays where it is and goes again at the next poll.
  } else {
    CompleteAction(assoc, action, status);
  }
}

std::int32_t PollActionQueue(std::uint32_t assoc) {
  Heap heap = SharedHeap();
  Association* a = AssociationOf(assoc);
  // Only one action per association runs at a time; while one does, a poll only checks its
  // timeout.
  if (std::uint32_t running = heap.First(a->in_progress)) {
    if (TimedOut(ActionOf(running))) TimeOut(assoc, running);
    return 1;  // one action at a time per association
  }
  std::uint32_t next = heap.First(a->queued_first);
  if (next == 0) next = heap.First(a->queued);
  // queued_first is drained before queued. A head action that the polling client may not start
  // blocks the queue until its owner polls.
  if (next == 0 || !MayStart(ActionOf(next), false)) return 1;
  // The start time is stamped before StartAction so TimedOut measures from this attempt.
  ActionOf(next)->started = Now();
  bool finished = false;
  std::int32_t status = StartAction(assoc, next, &finished);
  Outcome(assoc, next, status, finished);
  // A kPending status is passed on so that PollAssociations stops its walk here.
  return status;
}

std::int32_t PollOne(std::uint32_t assoc) {
  Association* a = AssociationOf(assoc);
  switch (a->state) {
    case kAssocDown: {
      // Down waits one reconnect time from the stamp unless connect_now asks for an immediate
      // attempt.
      if (a->connect_now == 0 && ElapsedMs(a->stamp, Now()) < ReconnTimeOutMs()) return 1;
      std::int32_t status = 1;
      // If no action can be made, the state stays Down, so the next poll tries again.
      std::uint32_t connect = NewAction(CurrentClient(), 0, kActionConnect, &status);
      if (connect == 0) return 1;  // tried again at the next poll
      ActionOf(connect)->timed = 0;
      ActionOf(connect)->internal = 1;
      // The untimed internal connect goes into queued_first so it starts before any user action
      // waiting in queued.
      SharedHeap().Into(connect, a->queued_first);
      SetAssociationState(assoc, kAssocConnecting);
      return PollActionQueue(assoc);
    }
    case kAssocConnecting:
    case kAssocUp:
      return PollActionQueue(assoc);
    case kAssocRequestSent:
      // The stamp was set when the association entered Connecting, so this limit counts from the
      // start of the connect, not from the request.
      if (ElapsedMs(a->stamp, Now()) >= ReconnTimeOutMs()) MarkConnectionLost(assoc);
      return 1;
    default:
      return 1;
  }
}

// Unlike a node association, the global association may have several actions in progress. Each one
// is completed with 1 once NodeStatusAnswered has marked it answered, or timed out otherwise. Then
// at most one queued action starts per poll, with no owner check.
void PollGlobalQueue() {
  Heap heap = SharedHeap();
  std::uint32_t global = GlobalAssociation();
  Association* g = AssociationOf(global);
  std::uint32_t running = heap.First(g->in_progress);
  while (running != 0) {
    // The successor is read first because CompleteAction takes the current action out of the list.
    std::uint32_t next = heap.SuccElem(running);
    if (ActionOf(running)->mode == kModeAnswered) {
      CompleteAction(global, running, 1);
    } else if (TimedOut(ActionOf(running))) {
      TimeOut(global, running);
    }
    running = next;
  }
  std::uint32_t next = heap.First(g->queued);
  if (next == 0) return;
  ActionOf(next)->started = Now();
  bool finished = false;
  std::int32_t status = StartGlobalAction(next, &finished);
  Outcome(global, next, status, finished);
}

// The handle check and a walk of the list make sure a remembered resume point still names a listed
// association before the walk starts there.
bool InAssociationList(std::uint32_t assoc) {
  Heap heap = SharedHeap();
  if (heap.CheckHandle(assoc, kTypeAssociation) != 1) return false;
  for (std::uint32_t x = heap.First(State().association_list); x != 0; x = heap.SuccElem(x)) {
    if (x == assoc) return true;
  }
  return false;
}

}  // namespace

Association* AssociationOf(std::uint32_t association) {
  return SharedHeap().Data<Association>(association);
}

void SetUpAssociations() {
  ServiceState& s = State();
  Heap heap = SharedHeap();
  PoolSetUp(heap, s.association_pool, 0, 1, kTypeAssociation);
  s.association_list = heap.NewListHead();
  // The global record is never put into association_list and stays Idle, so PollAssociations
  // reaches it only through PollGlobalQueue, and ReleaseAssociation ignores it.
  s.global_association = NewAssociationRecord(0);
  s.walk_resume = 0;
  s.node_status_channel = 0;
  s.node_status_action = 0;
  for (ConnectionHold& h : s.connection_holds) h = ConnectionHold{};
}

std::uint32_t GlobalAssociation() { return State().global_association; }

std::uint32_t DefineAssociation(std::uint32_t element, std::int32_t* status) {
  Heap heap = SharedHeap();
  NodeData* n = Node(element);
  // A stale handle in the node, one that no longer checks as an association, leads to a new record
  // that is also added to the walk list.
  std::uint32_t assoc = n->association;
  if (heap.CheckHandle(assoc, kTypeAssociation) != 1) {
    assoc = NewAssociationRecord(element);
    if (assoc == 0) {
      *status = -4;
      return 0;
    }
    n->association = assoc;
    heap.Into(assoc, State().association_list);
  }
  Association* a = AssociationOf(assoc);
  // Each define adds one reference that one ReleaseAssociation call takes back; two clients
  // defining the same node share one record with 2 references.
  ++a->references;
  // Entering Down from Idle sets connect_now, so the first connect goes out at the next poll.
  if (a->state == kAssocIdle) {
    // A refused connection defined anew starts over.
    a->last_status = 0;
    SetAssociationState(assoc, kAssocDown);
  }
  ChannelPeerDefined(element);
  *status = 1;
  return assoc;
}

void ReleaseAssociation(std::uint32_t assoc) {
  Heap heap = SharedHeap();
  if (heap.CheckHandle(assoc, kTypeAssociation) != 1 || assoc == GlobalAssociation()) return;
  Association* a = AssociationOf(assoc);
  // Only the last reference tears the record down.
  if (a->references > 1) {
    --a->references;
    return;
  }
  std::uint32_t element = a->element;
  if (Node(element)->association == assoc) Node(element)->association = 0;
  // The lists are aborted before their heads are deactivated, because AbortLists walks them. The
  // heads stay stored in the record for NewAssociationRecord to reuse.
  AbortLists(assoc);
  if (State().walk_resume == assoc) State().walk_resume = 0;
  heap.Takeout(assoc);
  // Holds naming this association are cleared so that a later ReleaseClientConnections does not
  // release a record that has gone back to the pool.
  for (ConnectionHold& h : State().connection_holds) {
    if (h.association == assoc) h = ConnectionHold{};
  }
  for (int i = 0; i < 4; ++i) heap.DeactivateListHead(Lists(a, i));
  PoolPut(heap, State().association_pool, &assoc);
  ChannelPeerReleased(element);
}

// The whole table is scanned before a free slot (client 0) is used, so an existing pair is always
// counted up rather than given a second slot.
void HoldConnection(std::uint32_t client, std::uint32_t assoc) {
  ConnectionHold* free = nullptr;
  for (ConnectionHold& h : State().connection_holds) {
    if (h.client == client && h.association == assoc) {
      ++h.count;
      return;
    }
    if (h.client == 0 && free == nullptr) free = &h;
  }
  // A full table leaves the connection to its client's release alone.
  if (free != nullptr) *free = ConnectionHold{client, assoc, 1};
}

// Only the hold count drops; the association's reference is left to the caller. A pair not in the
// table is ignored.
void DropConnectionHold(std::uint32_t client, std::uint32_t assoc) {
  for (ConnectionHold& h : State().connection_holds) {
    if (h.client != client || h.association != assoc) continue;
    if (--h.count == 0) h = ConnectionHold{};
    return;
  }
}

void ReleaseClientConnections(std::uint32_t client) {
  for (ConnectionHold& h : State().connection_holds) {
    if (h.client != client) continue;
    // The slot is cleared before any release happens. A count of 3 gives three ReleaseAssociation
    // calls, each dropping one reference.
    ConnectionHold held = h;
    h = ConnectionHold{};
    for (std::uint32_t i = 0; i < held.count; ++i) ReleaseAssociation(held.association);
  }
}

std::int32_t ConnectionStatus(std::uint32_t assoc) {
  const Association* a = AssociationOf(assoc);
  if (a->state == kAssocUp) return 1;
  // last_status is still 0 while the first connect runs, so the result is 0.
  return a->last_status;
}

std::int32_t QueueingStatus(std::uint32_t assoc) {
  const Association* a = AssociationOf(assoc);
  if (a->state == kAssocUp) return 1;
  // Idle always blocks queueing. In the states between, only a recorded loss blocks, so a new
  // association that is Connecting with last_status 0 still accepts actions.
  if (a->state == kAssocIdle) return a->last_status == kRefused ? kRefused : kLost;
  if (a->last_status == kLost) return kLost;
  return 1;
}

void SetAssociationState(std::uint32_t assoc, std::uint32_t state) {
  Association* a = AssociationOf(assoc);
  std::uint32_t previous = a->state;
  a->state = state;
  // connect_now is cleared on every transition and set again only below.
  a->connect_now = 0;
  if (state == kAssocIdle || state == kAssocDown) {
    AbortLists(assoc);
    a->stamp = Now();
    // So that the first attempt of a new association, or of one whose node
    // came back, goes out at once.
    if (previous == kAssocIdle || previous == kAssocDown) {
      a->stamp = AddMilliSeconds(a->stamp, -ReconnTimeOutMs());
      a->connect_now = 1;
    }
  } else if (state == kAssocConnecting) {
    a->stamp = Now();
  }
}

void MarkConnectionLost(std::uint32_t assoc) {
  // The status is set before the state change because AbortLists reads last_status to choose the
  // status it gives aborted actions.
  SetLastStatus(AssociationOf(assoc), kLost);
  SetAssociationState(assoc, kAssocDown);
}

void QueueAction(std::uint32_t assoc, std::uint32_t action) {
  std::uint32_t kind = ActionOf(action)->kind;
  // Identify and node status actions always go to the global queue, whatever association is
  // passed.
  if (kind == kActionIdentify || kind == kActionNodeStatus) assoc = GlobalAssociation();
  SharedHeap().Into(action, AssociationOf(assoc)->queued);
}

// A set-remote-time action that succeeded goes on to its second phase before
// anything is reported. Otherwise the status is kept and the action leaves
// its list: the library's own actions are freed, the owner's async callback
// hears of the others, and without a callback they wait in the done list.
void CompleteAction(std::uint32_t assoc, std::uint32_t action, std::int32_t status) {
  Heap heap = SharedHeap();
  Action* a = ActionOf(action);
  Association* as = AssociationOf(assoc);
  if (a->kind == kActionSetTime && status == 1) {
    a->kind = kActionSetTimeSecond;
    // Placing it at the head of queued makes it the next action started there; no status is kept
    // and no side effects run yet.
    heap.IntoAsFirst(action, as->queued);
    return;
  }
  heap.Takeout(action);
  EndSideEffects(action, status);
  a->status = status;
  if (a->internal != 0) {
    FreeAction(action);
    return;
  }
  if (OwnerHasAsyncCallback(a->owner)) {
    if (!QueueToOwner(action)) FreeAction(action);
    return;
  }
  // Without a callback, the action waits in done for CollectActionStatus.
  heap.Into(action, as->done);
}

std::uint32_t FindAction(std::uint32_t assoc, std::uint32_t kind) {
  // A zero association is traced and gives 0.
  if (assoc == 0) {
    Trace("Kelmnet:VNHBeginVarCon. VNHAssocDesc not found");
    return 0;
  }
  Heap heap = SharedHeap();
  const Association* a = AssociationOf(assoc);
  for (std::uint32_t x = heap.First(a->in_progress); x != 0; x = heap.SuccElem(x)) {
    const Action* act = ActionOf(x);
    // Actions owned by other clients are skipped, so a handler never picks up another client's
    // action.
    if (act->kind == kind && MayStart(act, false)) return x;
  }
  // A missing action is not traced after a loss, because the aborted lists took it, nor for a
  // connect.
  if (a->last_status != kLost && kind != kActionConnect) {
    Trace("Kelmnet:VNHBeginVarCon. Action not found %3d", static_cast<int>(kind));
  }
  return 0;
}

std::uint32_t ElementAssociation(std::uint32_t element) {
  if (element == 0) return 0;
  std::uint32_t assoc = Node(element)->association;
  // A stale handle in the node gives 0 rather than a record of another type.
  return SharedHeap().CheckHandle(assoc, kTypeAssociation) == 1 ? assoc : 0;
}

// This is the same search as FindAction, but without the traces.
std::uint32_t OwnInProgress(std::uint32_t assoc, std::uint32_t kind) {
  if (assoc == 0) return 0;
  Heap heap = SharedHeap();
  for (std::uint32_t x = heap.First(AssociationOf(assoc)->in_progress); x != 0;
       x = heap.SuccElem(x)) {
    const Action* act = ActionOf(x);
    // An answer that reaches a client whose action went meanwhile must not
    // be taken for another client's action.
    if (act->kind == kind && MayStart(act, false)) return x;
  }
  return 0;
}

std::int32_t CollectActionStatus(std::uint32_t* connection_handle, std::uint32_t* action_handle) {
  Heap heap = SharedHeap();
  std::uint32_t assoc = 0;
  if (connection_handle != nullptr &&
      ResolveHandle(heap, *connection_handle, kTypeAssociation, &assoc) == 1) {
    std::int32_t last = AssociationOf(assoc)->last_status;
    // The aborted lists took the action with them.
    if (AssociationOf(assoc)->state != kAssocUp && (last == kLost || last == kRefused)) {
      if (action_handle != nullptr) *action_handle = 0;
      return last;
    }
  }
  std::uint32_t action = 0;
  std::int32_t check =
      ResolveHandle(heap, action_handle != nullptr ? *action_handle : 0, kTypeAction, &action);
  if (check != 1) return check;
  Action* a = ActionOf(action);
  // A status of 0 means the action still runs, so the handle is kept for a later call.
  if (a->status == 0) return 0;
  std::int32_t result = a->status;
  *action_handle = 0;
  // A queued event still refers to the action; DispatchActionEvent frees it then.
  if (a->mode != kModeEventQueued) FreeAction(action);
  return result;
}

void DispatchActionEvent(std::uint32_t action) {
  Heap heap = SharedHeap();
  // The handle is checked again because this call takes only a raw handle.
  if (heap.CheckHandle(action, kTypeAction) != 1) return;
  Action* a = ActionOf(action);
  VNHAsyncActionCallBack callback = CurrentThread().callbacks.async_action;
  if (a->user_value != 0 && callback != nullptr) {
    std::uint32_t user_value = a->user_value;
    VNHActionResult result{a->status, MakeHandle(heap, action)};
    // The callback gets a copy of the user value and a fresh handle to the action, which is freed
    // right after in every case.
    callback(&user_value, &result);
  }
  FreeAction(action);
}

void PollAssociations(bool owner) {
  Heap heap = SharedHeap();
  ServiceState& s = State();
  // The count is taken once, so each association is polled at most once per call even though the
  // walk wraps to the head.
  std::int64_t count = heap.CountList(s.association_list);
  std::uint32_t at = InAssociationList(s.walk_resume) ? s.walk_resume : heap.First(s.association_list);
  s.walk_resume = 0;
  for (std::int64_t i = 0; i < count && at != 0; ++i) {
    std::uint32_t next = heap.SuccElem(at);
    if (next == 0) next = heap.First(s.association_list);
    // With list A, B, C, if B returns pending the walk stops there; the next call polls B again,
    // then C, then A.
    if (PollOne(at) == kPending) {
      s.walk_resume = at;
      break;
    }
    at = next;
  }
  // Only the communication owner runs the global queue.
  if (owner) PollGlobalQueue();
  // Values that a started action read through a callback are copied out by now.
  ReleaseAllItems(nullptr);
}

void CancelClientActions(std::uint32_t client) {
  Heap heap = SharedHeap();
  ServiceState& s = State();
  // The client's streams go first, each closed towards its peer: a stream
  // step cancelled below would free its stream without a word, and the
  // peer would keep its end open and refuse the next stream for good.
  FreeClientStreams(client);
  auto cancel = [&](std::uint32_t assoc) {
    const Association* a = AssociationOf(assoc);
    for (int i = 0; i < 4; ++i) {
      std::uint32_t x = heap.First(Lists(a, i));
      while (x != 0) {
        std::uint32_t next = heap.SuccElem(x);
        Action* act = ActionOf(x);
        // The library's own actions (the connect action) belong to no client.
        if (act->owner == client && act->internal == 0) {
          heap.Takeout(x);
          // Cancelled actions get the lost side effects but no status and no event; they are freed
          // at once.
          EndSideEffects(x, kLost);
          FreeAction(x);
        }
        x = next;
      }
    }
  };
  for (std::uint32_t a = heap.First(s.association_list); a != 0; a = heap.SuccElem(a)) cancel(a);
  // The global association is not in the list, so it is cancelled separately.
  cancel(GlobalAssociation());
}

void AssociationNodeDown(std::uint32_t element) {
  std::uint32_t assoc = ElementAssociation(element);
  // An Idle association has no connection to lose. The loss is recorded before names, server
  // reports and streams of the node are dropped.
  if (assoc != 0 && AssociationOf(assoc)->state != kAssocIdle) MarkConnectionLost(assoc);
  ForgetNames(element, false);
  DropFromServerReports(element);
  CloseStreamsOfNode(element);
}

void AssociationNodeUp(std::uint32_t element) {
  std::uint32_t assoc = ElementAssociation(element);
  if (assoc == 0) return;
  Association* a = AssociationOf(assoc);
  // Only a connection lost while defined reconnects early; Idle, or a connection never lost, is
  // left as it is.
  if (a->last_status != kLost || a->state == kAssocIdle) return;
  a->state = kAssocDown;  // so that entering it again moves the stamp back
  // A Connecting or RequestSent association is also put back to Down, and its lists are aborted.
  SetAssociationState(assoc, kAssocDown);
}

bool QueueInternalIdentify(std::uint32_t element) {
  std::int32_t status = 1;
  // NewAction takes the current client as owner, but internal = 1 keeps the action from any report
  // to that client.
  std::uint32_t action = NewAction(CurrentClient(), 0, kActionIdentify, &status);
  if (action == 0) return false;
  Action* a = ActionOf(action);
  a->internal = 1;
  // As an internal identify with a target, its end clears the node's identify-pending mark and, on
  // failure, takes the node down.
  a->area1.target = NodeTarget{Node(element)->channel, element};
  QueueAction(GlobalAssociation(), action);
  return true;
}

void NodeStatusAnswered(std::uint32_t channel) {
  ServiceState& s = State();
  // Only the channel whose request is pending is answered. Clearing the channel below stops a
  // second answer and ends the hold on the requester's events.
  if (s.node_status_channel != channel || s.node_status_action == 0) return;
  std::uint32_t action = s.node_status_action;
  Action* a = ActionOf(action);
  std::uint32_t requester = a->owner;
  std::uint32_t wanted = a->area1.target.element;
  Heap heap = SharedHeap();
  auto answer = [&](std::uint32_t element) {
    std::uint16_t word = (Node(element)->flags & kNodeUp) != 0 ? kNodeEventUp : kNodeEventDown;
    QueueClientEvent(requester, element, word);
  };
  // A targeted request answers its node alone. Otherwise every up node of the channel is answered,
  // except broadcast and own-node elements.
  if (wanted != 0) {
    answer(wanted);
  } else {
    for (std::uint32_t e = heap.First(Channel(channel)->node_list); e != 0; e = heap.SuccElem(e)) {
      if ((Node(e)->flags & kNodeUp) != 0 && !IsBroadcastElement(e) && !IsOwnNodeElement(e)) {
        answer(e);
      }
    }
  }
  // The action slot stays set until the completion in PollGlobalQueue clears it through
  // EndSideEffects.
  a->mode = kModeAnswered;
  s.node_status_channel = 0;
}

bool NodeStatusEventsHeld(std::uint32_t client, std::uint32_t element) {
  const ServiceState& s = State();
  // Events are held only for the requester, and only on the channel of its pending request.
  if (s.node_status_action == 0 || s.node_status_channel != Node(element)->channel) return false;
  return ActionOf(s.node_status_action)->owner == client;
}

}  // namespace vnh

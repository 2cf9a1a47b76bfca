/* xq names a member of struct mq, then a global in later texts; members and ordinary identifiers
   are separate namespaces. */
struct mq { int xq; }; struct mq m1;
%%
int xq = 3; int bad = ;
%%
int xq = 4; m1.xq = xq;

/* The compiler's differential corpus: Structures: arrays of them, by value, members through pointers */
#define out printf
struct point { int x; int y; };
struct box { struct point low; struct point high; char name[8]; };
/* Both points are passed by value and a new one is returned, so the caller replaces total by
   assignment. */
struct point add(struct point a, struct point b) { struct point r; r.x = a.x + b.x; r.y = a.y + b.y; return r; }
int width(struct box *b) { return b->high.x - b->low.x; }
void program(void) {
    struct box boxes[3]; int i; struct point total;
    total.x = 0; total.y = 0;
    for (i = 0; i < 3; i++) {
        boxes[i].low.x = i; boxes[i].low.y = -i;
        boxes[i].high.x = 10 * i + 4; boxes[i].high.y = i * i;
        boxes[i].name[0] = 'a' + i; boxes[i].name[1] = 0;
        /* The high corners are (4,0), (14,1) and (24,4), so total ends at (42, 5). */
        total = add(total, boxes[i].high);
    }
    /* width(&boxes[2]) is 24 - 2 = 22, and boxes[1].name is "b". */
    out("%d %d %d %s\n", total.x, total.y, width(&boxes[2]), boxes[1].name);
    /* With four-byte int, a point is 8 bytes and a box is 8 + 8 + 8 = 24. */
    out("%d %d\n", (int)sizeof(struct box), (int)sizeof(struct point));
}
int main(void) { program(); return 0; }

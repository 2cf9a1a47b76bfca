/* Allocation: a linked list built with malloc, a table grown with realloc,
   calloc's zeroed block, everything freed */
struct node { int value; struct node *next; };
/* Builds a 50-node list, grows a table with realloc and sums a zeroed calloc block. */
int main(void) {
    struct node *head = 0;
    struct node *n;
    int *table;
    int *zeros;
    int i;
    int sum = 0;
    for (i = 1; i <= 50; i++) {
        n = (struct node *)malloc(sizeof(struct node));
        n->value = i * i;
        /* Each node is pushed on the front, so head ends at 2500 and the list runs down to 1. */
        n->next = head;
        head = n;
    }
    /* Each node's next is read before the node is freed, and sum becomes 1 + 4 + ... + 2500 =
       42925. */
    while (head) {
        n = head;
        sum += n->value;
        head = n->next;
        free(n);
    }
    table = (int *)malloc(4 * sizeof(int));
    for (i = 0; i < 4; i++) table[i] = i + 1;
    /* realloc keeps the first four values, which the recurrence below reads. */
    table = (int *)realloc(table, 100 * sizeof(int));
    /* Starting from 1, 2, 3, 4, table[4] is 4 + 1 = 5, table[5] is 5 + 2 = 7 and table[6] is 7 + 3
       = 10. */
    for (i = 4; i < 100; i++) table[i] = table[i - 1] + table[i - 4];
    zeros = (int *)calloc(10, sizeof(int));
    /* calloc zeroes the block, so sum stays 42925. */
    for (i = 0; i < 10; i++) sum += zeros[i];
    printf("%d %d %d\n", sum, table[3], table[20]);
    free(table);
    free(zeros);
    /* 42925 % 200 is 125. */
    return sum % 200;
}

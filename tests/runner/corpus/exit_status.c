/* exit from deep inside the program: nothing after it runs */
int depth(int n) {
    if (n == 0) {
        printf("leaving\n");
        exit(37);
    }
    return depth(n - 1) + 1;
}
int main(void) {
    printf("%d\n", depth(20));
    printf("not reached\n");
    return 1;
}
